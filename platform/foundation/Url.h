#pragma once
// A URL per RFC 3986. parse() takes a string with no base URL and gives nothing when it does not parse
// (blanks and other characters a URL may not hold as they stand are rejected, not escaped).
// scheme() is reported as written. path() is the path component alone (no host, query or fragment),
// percent escapes decoded, trailing "/"s removed; the root stays "/".

#include <optional>
#include <string>
#include <string_view>

namespace marvolen::foundation {

class Url {
public:
    [[nodiscard]] static std::optional<Url> parse(std::string_view text);

    // A file URL for a file-system path; a relative path is taken from the current directory.
    static Url fileURLWithPath(std::string_view path);

    const std::optional<std::string>& scheme() const { return scheme_; }
    // The URL's textual form: the text it was parsed from.
    const std::string& description() const { return text_; }
    const std::string& absoluteString() const { return text_; }
    std::string path() const;
    bool isFileURL() const { return scheme_ && *scheme_ == "file"; }

    bool operator==(const Url& other) const { return text_ == other.text_; }

private:
    Url(std::string text, std::optional<std::string> scheme, std::string rawPath)
        : text_(std::move(text)), scheme_(std::move(scheme)), rawPath_(std::move(rawPath)) {}

    std::string text_;
    std::optional<std::string> scheme_;
    std::string rawPath_; // still percent-escaped
};

} // namespace marvolen::foundation
