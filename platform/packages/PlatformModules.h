#pragma once
// The platform packages' stand-in native modules. Each declares a name of its own (PackageNames.h)
// and nothing else: no functions, constants or events. They hold no state.

#include "platform/modules-core/ModuleBase.h"
#include "platform/packages/PackageNames.h"

namespace marvolen::packages {

// A module whose definition is its name alone; Tag gives the name.
template <class Tag>
class NamedModule : public modules::ModuleBase {
public:
    using ModuleBase::ModuleBase;

    modules::ModuleDefinition definition() const override {
        return modules::makeDefinition(modules::Name(std::string(Tag::name)));
    }
};

#define MARVOLEN_NAMED_MODULE(TYPE, NAME)                                                            \
    struct TYPE##Tag {                                                                               \
        static constexpr std::string_view name = NAME;                                               \
    };                                                                                               \
    using TYPE = NamedModule<TYPE##Tag>;

MARVOLEN_NAMED_MODULE(FetchModule, fetchModuleName)
MARVOLEN_NAMED_MODULE(AssetsModule, assetsModuleName)
MARVOLEN_NAMED_MODULE(ConstantsModule, constantsModuleName)
MARVOLEN_NAMED_MODULE(InstallationIdModule, installationIdModuleName)
MARVOLEN_NAMED_MODULE(FileSystemModule, fileSystemModuleName)
MARVOLEN_NAMED_MODULE(LegacyFileSystemModule, legacyFileSystemModuleName)
MARVOLEN_NAMED_MODULE(FontLoaderModule, fontLoaderModuleName)
MARVOLEN_NAMED_MODULE(FontUtilsModule, fontUtilsModuleName)
MARVOLEN_NAMED_MODULE(HapticsModule, hapticsModuleName)
MARVOLEN_NAMED_MODULE(ImagePickerModule, imagePickerModuleName)
MARVOLEN_NAMED_MODULE(KeepAwakeModule, keepAwakeModuleName)
MARVOLEN_NAMED_MODULE(LinearGradientModule, linearGradientModuleName)
MARVOLEN_NAMED_MODULE(MediaLibraryModule, mediaLibraryModuleName)
MARVOLEN_NAMED_MODULE(MediaLibraryNextModule, mediaLibraryNextModuleName)
MARVOLEN_NAMED_MODULE(SharingModule, sharingModuleName)
MARVOLEN_NAMED_MODULE(UpdatesModule, updatesModuleName)

#undef MARVOLEN_NAMED_MODULE

} // namespace marvolen::packages
