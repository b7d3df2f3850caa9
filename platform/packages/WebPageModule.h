#pragma once
// The web view package's stand-in native module, which is its own module provider (it answers the
// host's module-provider operation), registered by name.

#include "platform/script/NativeModuleProvider.h"

namespace marvolen::packages {

class WebPageModule : public foundation::Object, public script::NativeModuleProvider {
public:
    // A module of this package's name; none for any other name.
    std::shared_ptr<script::NativeModule> nativeModuleForName(std::string_view moduleName) override;
};

} // namespace marvolen::packages
