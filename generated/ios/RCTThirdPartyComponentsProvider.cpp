/*
 * A fixed table of three name pairs is turned into the component map. The function-local static in
 * thirdPartyFabricComponents keeps that first result.
 */
#include "generated/ios/RCTThirdPartyComponentsProvider.h"

#include "platform/packages/PackageNames.h"

#include <array>
#include <string_view>
#include <utility>

namespace marvolen::generated {
namespace {

// Component name and view class name, in table order.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> componentTable = {{
    {packages::safeAreaProviderComponentName, packages::safeAreaProviderViewClassName},
    {packages::safeAreaViewComponentName, packages::safeAreaViewClassName},
    {packages::webPageViewName, packages::webPageViewName},
}};

std::shared_ptr<const script::ComponentMap> buildComponents() {
    // All classes are looked up first, in table order, and only then is the map filled. A name
    // that is not found yields a null class, which is stored as it is with no log line, unlike in
    // the module registry.
    std::array<const foundation::Class*, componentTable.size()> classes{};
    for (std::size_t i = 0; i < componentTable.size(); ++i) {
        classes[i] = foundation::classFromString(componentTable[i].second);
    }
    script::ComponentMap components;
    for (std::size_t i = 0; i < componentTable.size(); ++i) {
        components.emplace(std::string(componentTable[i].first), classes[i]);
    }
    return std::make_shared<const script::ComponentMap>(std::move(components));
}

} // namespace

std::shared_ptr<const script::ComponentMap> RCTThirdPartyComponentsProvider::thirdPartyFabricComponents() {
    static const std::shared_ptr<const script::ComponentMap> components = buildComponents();
    return components;
}

} // namespace marvolen::generated
