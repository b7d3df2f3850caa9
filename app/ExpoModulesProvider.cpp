/*
 * Builds the registry's answers from fixed, compile-time lists, and keeps no state between calls.
 * Each call constructs a new vector or value. Every module type comes from the packages namespace
 * except the frame-sequence encoder, which comes from its own module. The subscriber list and the
 * handler list each hold a single typed reference, and the entitlements are decoded from a
 * constant JSON text each time.
 */
#include "app/ExpoModulesProvider.h"

#include "modules/image-sequence-encoder/ExpoImageSequenceEncoderModule.h"
#include "platform/foundation/ClassRuntime.h"
#include "platform/packages/FileSystemBackgroundSessionHandler.h"
#include "platform/packages/PlatformModules.h"
#include "platform/packages/UpdatesHostDelegateHandler.h"

namespace marvolen::app {
namespace {

// The entitlements the application declares, as JSON: none.
constexpr std::string_view entitlementsJson = "{}";

} // namespace

std::vector<modules::ModuleEntry> ExpoModulesProvider::moduleTypes() const {
    using namespace packages;
    std::vector<modules::ModuleEntry> entries;
    // The reserve uses moduleTypeCount, which matches the 17 pushes below. When a module is added,
    // the count must change too, or the vector regrows or keeps spare capacity.
    entries.reserve(moduleTypeCount);
    // Modules appear in the answered list in exactly the order they are pushed.
    entries.push_back(modules::moduleEntry<FetchModule>());
    entries.push_back(modules::moduleEntry<AssetsModule>());
    entries.push_back(modules::moduleEntry<ConstantsModule>());
    entries.push_back(modules::moduleEntry<InstallationIdModule>());
    entries.push_back(modules::moduleEntry<FileSystemModule>());
    entries.push_back(modules::moduleEntry<LegacyFileSystemModule>());
    entries.push_back(modules::moduleEntry<FontLoaderModule>());
    entries.push_back(modules::moduleEntry<FontUtilsModule>());
    entries.push_back(modules::moduleEntry<HapticsModule>());
    entries.push_back(modules::moduleEntry<ImagePickerModule>());
    entries.push_back(modules::moduleEntry<encoder::ExpoImageSequenceEncoderModule>());
    entries.push_back(modules::moduleEntry<KeepAwakeModule>());
    entries.push_back(modules::moduleEntry<LinearGradientModule>());
    entries.push_back(modules::moduleEntry<MediaLibraryModule>());
    entries.push_back(modules::moduleEntry<MediaLibraryNextModule>());
    entries.push_back(modules::moduleEntry<SharingModule>());
    entries.push_back(modules::moduleEntry<UpdatesModule>());
    return entries;
}

std::vector<modules::SubscriberType> ExpoModulesProvider::appDelegateSubscriberTypes() const {
    // Each reference pairs the concrete handler type with the protocol it is registered as.
    return {modules::typeReference<packages::FileSystemBackgroundSessionHandler, modules::AppDelegateSubscriber>()};
}

std::vector<modules::HostDelegateHandlerPair> ExpoModulesProvider::hostDelegateHandlers() const {
    // The package name is copied into a new string on every call.
    return {{std::string(packages::updatesPackageName),
             modules::typeReference<packages::UpdatesHostDelegateHandler, modules::HostDelegateHandler>()}};
}

modules::CodeSignEntitlements ExpoModulesProvider::codeSignEntitlements() const {
    // The constant JSON is decoded again on every call; no result is cached.
    return modules::decodeCodeSignEntitlements(entitlementsJson);
}

} // namespace marvolen::app

// The bare name, unqualified by the package's name: the module framework finds the registry by it.
MARVOLEN_REGISTER_CLASS(marvolen::app::ExpoModulesProvider, marvolen::modules::ModuleRegistryBase,
                        "ExpoModulesProvider", {})
