/*
 * Makes core modules only for the names in coreModuleNames, and marks them set up on the main
 * thread.
 */
#include "platform/script/CoreModules.h"

#include "platform/ui/MainThread.h"

#include <algorithm>

namespace marvolen::script {

void CoreModule::setUpOnMainQueue() {
    MARVOLEN_CHECK_ON_MAIN_THREAD();
    setUp_ = true;
}

std::shared_ptr<CoreModule> makeCoreModule(std::string_view name) {
    // A linear search over the six known names; any name outside them gives null.
    if (std::find(coreModuleNames.begin(), coreModuleNames.end(), name) == coreModuleNames.end()) return nullptr;
    return std::make_shared<CoreModule>(std::string(name));
}

} // namespace marvolen::script
