/*
 * The three protocol name lists all come from RCTModulesConformingToProtocolsProvider, while
 * main-queue modules, components and module providers each come from a registry of their own. Any
 * one-time building or logging happens inside those registries on their first query, not here.
 */
#include "generated/ios/RCTAppDependencyProvider.h"

#include "generated/ios/RCTModuleProviders.h"
#include "generated/ios/RCTModulesConformingToProtocolsProvider.h"
#include "generated/ios/RCTThirdPartyComponentsProvider.h"
#include "generated/ios/RCTUnstableModulesRequiringMainQueueSetupProvider.h"

namespace marvolen::generated {

script::SharedNameList RCTAppDependencyProvider::imageURLLoaderClassNames() const {
    return RCTModulesConformingToProtocolsProvider::imageURLLoaderClassNames();
}

script::SharedNameList RCTAppDependencyProvider::imageDataDecoderClassNames() const {
    return RCTModulesConformingToProtocolsProvider::imageDataDecoderClassNames();
}

script::SharedNameList RCTAppDependencyProvider::URLRequestHandlerClassNames() const {
    return RCTModulesConformingToProtocolsProvider::URLRequestHandlerClassNames();
}

script::SharedNameList RCTAppDependencyProvider::unstableModulesRequiringMainQueueSetup() const {
    return RCTUnstableModulesRequiringMainQueueSetupProvider::modules();
}

std::shared_ptr<const script::ComponentMap> RCTAppDependencyProvider::thirdPartyFabricComponents() const {
    return RCTThirdPartyComponentsProvider::thirdPartyFabricComponents();
}

// The first call of this, from any instance, is what triggers building the provider map and any of
// its error log lines.
std::shared_ptr<const script::ModuleProviderMap> RCTAppDependencyProvider::moduleProviders() const {
    return RCTModuleProviders::moduleProviders();
}

} // namespace marvolen::generated
