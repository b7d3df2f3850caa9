#include "platform/script/CoreModules.h"

#include "platform/ui/RunLoop.h"

#include <algorithm>
#include <cassert>

namespace marvolen::script {

void CoreModule::setUpOnMainQueue() {
    assert(ui::isMainThread());
    setUp_ = true;
}

std::shared_ptr<CoreModule> makeCoreModule(std::string_view name) {
    if (std::find(coreModuleNames.begin(), coreModuleNames.end(), name) == coreModuleNames.end()) return nullptr;
    return std::make_shared<CoreModule>(std::string(name));
}

} // namespace marvolen::script
