/*
 * Answers where the script bundle lies. A bridge's own URL is used first; otherwise the main
 * bundle's resource is looked up afresh on each call.
 */
#include "app/ReactNativeDelegate.h"

#include "platform/foundation/Bundle.h"

namespace marvolen::app {
namespace {

constexpr std::string_view bundleResourceName = "main";
constexpr std::string_view bundleResourceExtension = "jsbundle";

} // namespace

ReactNativeDelegate::ReactNativeDelegate() = default;

std::optional<foundation::Url> ReactNativeDelegate::sourceURLForBridge(const script::Bridge* bridge) const {
    if (bridge != nullptr) {
        // A null bridge and a bridge without a bundle URL both fall through to bundleURL().
        if (const std::optional<foundation::Url>& own = bridge->bundleURL()) return own;
    }
    return bundleURL();
}

std::optional<foundation::Url> ReactNativeDelegate::bundleURL() const {
    return foundation::Bundle::mainBundle().URLForResource(bundleResourceName, bundleResourceExtension);
}

} // namespace marvolen::app
