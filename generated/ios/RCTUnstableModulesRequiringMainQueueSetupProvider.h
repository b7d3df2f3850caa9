#pragma once
// The names of the host's core modules that must be set up on the main queue: a constant list of six,
// the same object on every call.

#include "platform/script/DependencyProvider.h"

namespace marvolen::generated {

class RCTUnstableModulesRequiringMainQueueSetupProvider {
public:
    RCTUnstableModulesRequiringMainQueueSetupProvider() = delete;

    static script::SharedNameList modules();
};

} // namespace marvolen::generated
