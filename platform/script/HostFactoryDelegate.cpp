/*
 * Default answers give no bundle and no bridge source, so a factory over a plain delegate starts
 * nothing.
 */
#include "platform/script/HostFactoryDelegate.h"

namespace marvolen::script {

std::optional<foundation::Url> HostFactoryDelegate::bundleURL() const {
    return std::nullopt;
}

std::optional<foundation::Url> HostFactoryDelegate::sourceURLForBridge(const Bridge*) const {
    return std::nullopt;
}

} // namespace marvolen::script
