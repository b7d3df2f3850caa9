#pragma once
// An error value: a domain, an integer code and a map of user information with string keys.
// The message lives under NSLocalizedDescriptionKey. Errors are plain values: copy them, compare them,
// pass them through unchanged. An error a library call caused also keeps that library's own code
// (cause()), so that a caller can tell ENOSPC from EACCES without reading the message.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace marvolen::foundation {

inline constexpr std::string_view NSLocalizedDescriptionKey = "NSLocalizedDescriptionKey";

class Error {
public:
    // The code a library answered with: a POSIX errno value, or an FFmpeg AVERROR (negative).
    struct Cause {
        enum class Library { Posix, FFmpeg };
        Library library;
        int code;
        bool operator==(const Cause&) const = default;
    };

    using UserInfo = std::map<std::string, std::string, std::less<>>;

    Error(std::string domain, std::int64_t code, UserInfo userInfo);

    // The common form: domain, code and a one-entry map holding the message.
    static Error withDescription(std::string domain, std::int64_t code, std::string description);

    const std::string& domain() const { return domain_; }
    std::int64_t code() const { return code_; }
    const UserInfo& userInfo() const { return userInfo_; }
    const std::optional<Cause>& cause() const { return cause_; }

    // The same error, with the library code that caused it.
    Error withCause(Cause cause) &&;

    // The message under NSLocalizedDescriptionKey, or a generic text naming domain and code.
    std::string localizedDescription() const;

    bool operator==(const Error&) const = default;

private:
    std::string domain_;
    std::int64_t code_;
    UserInfo userInfo_;
    std::optional<Cause> cause_;
};

} // namespace marvolen::foundation
