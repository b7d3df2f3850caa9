#pragma once
// The application's native view components: component name to the class of its view. The map is
// built once, on the first query from any thread, by looking the three view classes up by name, and
// the same object is answered afterwards.

#include "platform/script/DependencyProvider.h"

namespace marvolen::generated {

class RCTThirdPartyComponentsProvider {
public:
    RCTThirdPartyComponentsProvider() = delete;

    static std::shared_ptr<const script::ComponentMap> thirdPartyFabricComponents();
};

} // namespace marvolen::generated
