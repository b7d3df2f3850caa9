#pragma once
// An error value: a domain, an integer code and a map of user information with string keys.
// The message lives under NSLocalizedDescriptionKey. Errors are plain values: copy them, compare them,
// pass them through unchanged.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace marvolen::foundation {

inline constexpr std::string_view NSLocalizedDescriptionKey = "NSLocalizedDescriptionKey";

class Error {
public:
    using UserInfo = std::map<std::string, std::string, std::less<>>;

    Error(std::string domain, std::int64_t code, UserInfo userInfo);

    // The common form: domain, code and a one-entry map holding the message.
    static Error withDescription(std::string domain, std::int64_t code, std::string description);

    const std::string& domain() const { return domain_; }
    std::int64_t code() const { return code_; }
    const UserInfo& userInfo() const { return userInfo_; }

    // The message under NSLocalizedDescriptionKey, or a generic text naming domain and code.
    std::string localizedDescription() const;

    bool operator==(const Error&) const = default;

private:
    std::string domain_;
    std::int64_t code_;
    UserInfo userInfo_;
};

} // namespace marvolen::foundation
