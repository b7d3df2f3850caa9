/*
 * The default for every handler: no bundle URL.
 */
#include "platform/modules-core/HostDelegateHandler.h"

namespace marvolen::modules {

std::optional<foundation::Url> HostDelegateHandler::bundleURL() const {
    return std::nullopt;
}

} // namespace marvolen::modules
