/*
 * Makes the web view package's native module on request, and registers the class by name under
 * Object with the module-provider operation.
 */
#include "platform/packages/WebPageModule.h"

#include "platform/foundation/ClassRuntime.h"
#include "platform/packages/PackageNames.h"

namespace marvolen::packages {

std::shared_ptr<script::NativeModule> WebPageModule::nativeModuleForName(std::string_view moduleName) {
    // Any other name gets null, so a lookup here with another name finds nothing.
    if (moduleName != webPageModuleName) return nullptr;
    return std::make_shared<script::NativeModule>(std::string(moduleName));
}

} // namespace marvolen::packages

MARVOLEN_REGISTER_CLASS(marvolen::packages::WebPageModule, marvolen::foundation::Object,
                        marvolen::packages::webPageModuleName.data(), {marvolen::script::moduleProviderOperation})
