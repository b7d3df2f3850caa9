#pragma once
// The framework's load of the module registry, once per process, before the application's main loop
// runs: the application-delegate base calls it when the first application delegate is made (which
// applicationMain does before it runs the loop). It finds the registry (ModuleRegistryLookup.h), asks
// one instance for its subscriber types and then for its handler pairs, registers one subscriber made
// from each type with the fan-out, in list order, and holds one handler per pair, ranked
// (RankedHostDelegateHandlers.h). Later calls do nothing. Any thread.

#include "platform/modules-core/ModuleRegistryBase.h"

namespace marvolen::modules {

void loadModuleRegistryOnce();

// The load's work for the given registry, without the once-only guard.
void loadModuleRegistry(const ModuleRegistryBase& registry);

} // namespace marvolen::modules
