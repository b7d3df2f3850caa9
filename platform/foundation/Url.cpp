/*
 * Parses URL text with uriparser only to check it and find the scheme, then cuts the raw path out
 * of the original text itself. File URLs are built by percent-encoding an absolute path. A Url
 * keeps the text, the scheme and the still-escaped path, and path() decodes the escapes each time
 * it is called.
 */
#include "platform/foundation/Url.h"

#include <uriparser/Uri.h>

#include <climits>
#include <memory>
#include <unistd.h>

namespace marvolen::foundation {
namespace {

struct UriDeleter {
    // Frees what uriparser allocated inside the struct, then the struct that parse allocated with
    // new.
    void operator()(UriUriA* uri) const {
        uriFreeUriMembersA(uri);
        delete uri;
    }
};
using UriOwner = std::unique_ptr<UriUriA, UriDeleter>;

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Turns each "%" followed by two hex digits into one byte ("a%2Fb" gives "a/b"); a malformed
// escape such as "%G1" or a trailing "%4" is kept as written.
std::string percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

bool isUnreservedOrPathChar(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
    case '-': case '.': case '_': case '~': case '/': case '!': case '$': case '&': case '\'':
    case '(': case ')': case '*': case '+': case ',': case ';': case '=': case ':': case '@':
        return true;
    default:
        return false;
    }
}

// Every byte outside the allowed set becomes three characters in upper-case hex: a space gives
// "%20", byte 0xC3 gives "%C3".
std::string percentEncodePath(std::string_view path) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (isUnreservedOrPathChar(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

// The raw path component of a URL text that the parser accepted.
std::string rawPathOf(std::string_view text, bool hasScheme) {
    std::string_view rest = text;
    if (hasScheme) {
        rest.remove_prefix(rest.find(':') + 1);
    }
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const std::size_t end = rest.find_first_of("/?#");
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    }
    const std::size_t end = rest.find_first_of("?#");
    return std::string(rest.substr(0, end));
}

} // namespace

std::optional<Url> Url::parse(std::string_view text) {
    UriOwner uri(new UriUriA{});
    const char* errorPos = nullptr;
    // The end pointer is passed explicitly, so the view need not be NUL-terminated.
    if (uriParseSingleUriExA(uri.get(), text.data(), text.data() + text.size(), &errorPos) != URI_SUCCESS) {
        return std::nullopt;
    }
    std::optional<std::string> scheme;
    // A null start means the text has no scheme.
    if (uri->scheme.first != nullptr) {
        scheme.emplace(uri->scheme.first, uri->scheme.afterLast);
    }
    std::string raw = rawPathOf(text, scheme.has_value());
    return Url(std::string(text), std::move(scheme), std::move(raw));
}

Url Url::fileURLWithPath(std::string_view path) {
    std::string absolute(path);
    if (!absolute.starts_with('/')) {
        std::string cwd(PATH_MAX, '\0');
        if (getcwd(cwd.data(), cwd.size()) != nullptr) {
            // getcwd writes a NUL-terminated string into the PATH_MAX buffer; cutting at the first
            // NUL leaves the directory alone.
            cwd.resize(cwd.find('\0'));
            absolute = cwd + (cwd.ends_with('/') ? "" : "/") + absolute;
        }
    }
    std::string raw = percentEncodePath(absolute);
    return Url("file://" + raw, std::string("file"), raw);
}

std::string Url::path() const {
    std::string decoded = percentDecode(rawPath_);
    // Keeps one character, so the root path "/" survives.
    while (decoded.size() > 1 && decoded.ends_with('/')) {
        decoded.pop_back();
    }
    return decoded;
}

} // namespace marvolen::foundation
