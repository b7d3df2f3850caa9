#pragma once
// The application's module registry, registered with the class runtime by the bare name
// "ExpoModulesProvider", which is how the module framework finds it. It holds nothing: every instance
// answers alike and every call builds a new answer. moduleTypes lists the 17 module types the
// application brings, the frame-sequence encoder 11th; appDelegateSubscriberTypes the file system
// package's background-session subscriber; hostDelegateHandlers the over-the-air updates package's
// handler under that package's name; codeSignEntitlements what the framework decodes from "{}" (no
// application groups). Any thread; none of the operations fails or logs.

#include "platform/modules-core/ModuleRegistryBase.h"

namespace marvolen::app {

class ExpoModulesProvider : public modules::ModuleRegistryBase {
public:
    // The number of module types the application brings.
    static constexpr std::size_t moduleTypeCount = 17;

    std::vector<modules::ModuleEntry> moduleTypes() const override;
    std::vector<modules::SubscriberType> appDelegateSubscriberTypes() const override;
    std::vector<modules::HostDelegateHandlerPair> hostDelegateHandlers() const override;
    modules::CodeSignEntitlements codeSignEntitlements() const override;
};

} // namespace marvolen::app
