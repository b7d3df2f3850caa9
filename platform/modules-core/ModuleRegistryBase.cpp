/*
 * Gives the registry base's default answers: each operation returns a fresh empty value, so a
 * registry that overrides only some operations still answers the rest.
 */
#include "platform/modules-core/ModuleRegistryBase.h"

namespace marvolen::modules {

std::vector<ModuleEntry> ModuleRegistryBase::moduleTypes() const {
    return {};
}

std::vector<SubscriberType> ModuleRegistryBase::appDelegateSubscriberTypes() const {
    return {};
}

std::vector<HostDelegateHandlerPair> ModuleRegistryBase::hostDelegateHandlers() const {
    return {};
}

CodeSignEntitlements ModuleRegistryBase::codeSignEntitlements() const {
    return {};
}

} // namespace marvolen::modules
