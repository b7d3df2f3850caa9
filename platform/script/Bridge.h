#pragma once
// A bridge of the script host: a running connection to one bundle, which may know its own bundle URL.

#include "platform/foundation/Object.h"
#include "platform/foundation/Url.h"

#include <optional>

namespace marvolen::script {

class Bridge : public foundation::Object {
public:
    explicit Bridge(std::optional<foundation::Url> bundleURL = std::nullopt) : bundleURL_(std::move(bundleURL)) {}

    const std::optional<foundation::Url>& bundleURL() const { return bundleURL_; }

private:
    std::optional<foundation::Url> bundleURL_;
};

} // namespace marvolen::script
