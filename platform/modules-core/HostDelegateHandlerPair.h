#pragma once
// How a registry lists a package's host-delegate handler (ModuleRegistryBase::hostDelegateHandlers).

#include "platform/modules-core/HostDelegateHandler.h"
#include "platform/modules-core/TypeReference.h"

#include <string>

namespace marvolen::modules {

// A package key (the package's own name) with the type of the package's handler.
struct HostDelegateHandlerPair {
    std::string packageKey;
    TypeReference<HostDelegateHandler> handlerType;

    bool operator==(const HostDelegateHandlerPair&) const = default;
};

} // namespace marvolen::modules
