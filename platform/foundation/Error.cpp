/*
 * Builds error values and gives their message: the stored NSLocalizedDescriptionKey entry when
 * present, otherwise a generic sentence naming the domain and code, such as "(Dom error 5.)".
 */
#include "platform/foundation/Error.h"

#include <utility>

namespace marvolen::foundation {

Error::Error(std::string domain, std::int64_t code, UserInfo userInfo)
    : domain_(std::move(domain)), code_(code), userInfo_(std::move(userInfo)) {}

Error Error::withDescription(std::string domain, std::int64_t code, std::string description) {
    UserInfo info;
    info.emplace(std::string(NSLocalizedDescriptionKey), std::move(description));
    return Error(std::move(domain), code, std::move(info));
}

// Callable only on an rvalue. The cause is set on the temporary and the error is moved out, so
// Error(...).withCause(...) copies nothing.
Error Error::withCause(Cause cause) && {
    cause_ = cause;
    return std::move(*this);
}

std::string Error::localizedDescription() const {
    if (auto it = userInfo_.find(NSLocalizedDescriptionKey); it != userInfo_.end()) {
        return it->second;
    }
    return "The operation couldn't be completed. (" + domain_ + " error " + std::to_string(code_) + ".)";
}

} // namespace marvolen::foundation
