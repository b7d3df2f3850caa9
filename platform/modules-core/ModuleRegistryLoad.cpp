/*
 * Registers the registry's subscribers with the fan-out and holds its ranked host-delegate
 * handlers, with a guard that lets this run once per process.
 */
#include "platform/modules-core/ModuleRegistryLoad.h"

#include "platform/modules-core/RankedHostDelegateHandlers.h"
#include "platform/modules-core/ModuleRegistryLookup.h"
#include "platform/modules-core/SubscriberFanOut.h"

#include <mutex>

namespace marvolen::modules {

void loadModuleRegistry(const ModuleRegistryBase& registry) {
    const std::vector<SubscriberType> subscriberTypes = registry.appDelegateSubscriberTypes();
    // Both lists are read from the registry before anything is registered or held.
    const std::vector<HostDelegateHandlerPair> handlerPairs = registry.hostDelegateHandlers();
    for (const SubscriberType& type : subscriberTypes) SubscriberFanOut::registerSubscriber(type.make());
    RankedHostDelegateHandlers::hold(makeRankedHandlers(handlerPairs));
}

void loadModuleRegistryOnce() {
    // With call_once, concurrent first callers wait until the load finishes. If the load throws,
    // the flag stays unset and a later call tries again.
    static std::once_flag loaded;
    std::call_once(loaded, [] { loadModuleRegistry(*findModuleRegistry()); });
}

} // namespace marvolen::modules
