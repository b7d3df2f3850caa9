#pragma once
// The shell's host-factory delegate: it tells the host where the bundle lies. The bundle is always the
// application package's resource "main" with the extension "jsbundle", looked up anew on every
// question; there is no other source. It holds nothing of its own and answers on any thread.

#include "platform/modules-core/ModuleHostFactoryDelegate.h"

namespace marvolen::app {

class ReactNativeDelegate : public modules::ModuleHostFactoryDelegate {
public:
    ReactNativeDelegate();

    // The bridge's own bundle URL if it has one, else this object's bundleURL() (dispatched virtually).
    std::optional<foundation::Url> sourceURLForBridge(const script::Bridge* bridge) const override;
    // The main bundle's "main.jsbundle", or none when the package lacks it.
    std::optional<foundation::Url> bundleURL() const override;
};

} // namespace marvolen::app
