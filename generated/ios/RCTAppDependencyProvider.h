#pragma once
// The application's dependency provider: it holds nothing and passes each of the host's six queries
// to the registry that answers it, so every instance answers the same shared objects on every call.

#include "platform/foundation/Object.h"
#include "platform/script/DependencyProvider.h"

namespace marvolen::generated {

class RCTAppDependencyProvider : public foundation::Object, public script::DependencyProvider {
public:
    script::SharedNameList imageURLLoaderClassNames() const override;
    script::SharedNameList imageDataDecoderClassNames() const override;
    script::SharedNameList URLRequestHandlerClassNames() const override;
    script::SharedNameList unstableModulesRequiringMainQueueSetup() const override;
    std::shared_ptr<const script::ComponentMap> thirdPartyFabricComponents() const override;
    std::shared_ptr<const script::ModuleProviderMap> moduleProviders() const override;
};

} // namespace marvolen::generated
