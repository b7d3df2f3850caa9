/*
 * The six names are copied from the host's core-module constants into one immutable list on the
 * first call; later calls get another reference to the same shared_ptr.
 */
#include "generated/ios/RCTUnstableModulesRequiringMainQueueSetupProvider.h"

#include "platform/script/CoreModules.h"

namespace marvolen::generated {

script::SharedNameList RCTUnstableModulesRequiringMainQueueSetupProvider::modules() {
    static const script::SharedNameList names = std::make_shared<const script::NameList>(script::NameList{
        std::string(script::accessibilityModuleName),
        std::string(script::appearanceModuleName),
        std::string(script::applicationStateModuleName),
        std::string(script::deviceInformationModuleName),
        std::string(script::platformConstantsModuleName),
        std::string(script::statusBarModuleName),
    });
    return names;
}

} // namespace marvolen::generated
