#pragma once
// The web view package's stand-ins: its native module, which is its own module provider (it answers
// the host's module-provider operation), and its component view. Both are registered by name.

#include "platform/script/ComponentView.h"
#include "platform/script/ModuleProvider.h"

namespace marvolen::packages {

class WebPageModule : public foundation::Object, public script::NativeModuleProvider {
public:
    // A module of this package's name; none for any other name.
    std::shared_ptr<script::NativeModule> nativeModuleForName(std::string_view moduleName) override;
};

class WebPageView : public script::ComponentView {};

} // namespace marvolen::packages
