#include "app/ExpoModulesProvider.h"

#include "app/AppDelegate.h"
#include "modules/image-sequence-encoder/ExpoImageSequenceEncoderModule.h"
#include "platform/foundation/ClassRuntime.h"
#include "platform/foundation/Log.h"
#include "platform/modules-core/RankedHostDelegateHandlers.h"
#include "platform/modules-core/ModuleRegistryLookup.h"
#include "platform/modules-core/SubscriberFanOut.h"
#include "platform/packages/FileSystemBackgroundSessionHandler.h"
#include "platform/packages/PlatformModules.h"
#include "platform/packages/UpdatesHostDelegateHandler.h"
#include "tests/support/ScopedLogCapture.h"

#include <gtest/gtest.h>

#include <set>

using namespace marvolen;
using namespace marvolen::app;

namespace {

// Test that the bare class name finds the registry, and that the framework's lookup answers it.
TEST(ExpoModulesProviderTest, IsFoundByItsBareClassName) {
    const foundation::Class* cls = foundation::classFromString("ExpoModulesProvider");
    ASSERT_NE(cls, nullptr);
    EXPECT_TRUE(cls->isSubclassOf<modules::ModuleRegistryBase>());
    EXPECT_NE(std::dynamic_pointer_cast<ExpoModulesProvider>(cls->makeInstance()), nullptr);
    foundation::ScopedLogCapture capture;
    const std::shared_ptr<modules::ModuleRegistryBase> found = modules::findModuleRegistry(std::string("Marvolen"),
                                                                                           "ExpoModulesProvider");
    EXPECT_NE(dynamic_cast<ExpoModulesProvider*>(found.get()), nullptr);
    EXPECT_TRUE(capture.lines().empty());
}

// Test that moduleTypes lists the 17 types in order, the encoder 11th, each making a module of its own
// name, and that every call gives a new list that a change to an earlier one does not touch.
TEST(ExpoModulesProviderTest, ModuleTypesListsSeventeenTypesInOrder) {
    using namespace packages;
    const std::vector<std::type_index> expected = {
        typeid(FetchModule),          typeid(AssetsModule),          typeid(ConstantsModule),
        typeid(InstallationIdModule), typeid(FileSystemModule),      typeid(LegacyFileSystemModule),
        typeid(FontLoaderModule),     typeid(FontUtilsModule),       typeid(HapticsModule),
        typeid(ImagePickerModule),    typeid(encoder::ExpoImageSequenceEncoderModule),
        typeid(KeepAwakeModule),      typeid(LinearGradientModule),  typeid(MediaLibraryModule),
        typeid(MediaLibraryNextModule), typeid(SharingModule),       typeid(UpdatesModule),
    };
    const ExpoModulesProvider registry;
    std::vector<modules::ModuleEntry> first = registry.moduleTypes();
    ASSERT_EQ(first.size(), 17u);
    std::vector<std::type_index> types;
    for (const auto& entry : first) types.push_back(entry.type);
    EXPECT_EQ(types, expected);

    auto context = std::make_shared<modules::AppContext>();
    std::set<std::string> names;
    for (std::size_t i = 0; i < first.size(); ++i) {
        const std::shared_ptr<modules::ModuleBase> module = first[i].make(context);
        ASSERT_NE(module, nullptr);
        const modules::ModuleBase& made = *module;
        EXPECT_EQ(std::type_index(typeid(made)), expected[i]);
        EXPECT_EQ(module->appContext(), context);
        const modules::ModuleDefinition definition = module->definition();
        names.insert(definition.name);
        if (i == 10) {
            EXPECT_EQ(definition.name, "ExpoImageSequenceEncoder");
            ASSERT_EQ(definition.asyncFunctions.size(), 1u);
            EXPECT_EQ(definition.asyncFunctions[0].name, "encode");
        } else {
            EXPECT_TRUE(definition.asyncFunctions.empty()) << definition.name;
        }
    }
    EXPECT_EQ(names.size(), 17u); // every module has a name of its own

    const std::vector<modules::ModuleEntry> second = registry.moduleTypes();
    EXPECT_EQ(first, second);
    first.clear();
    first.push_back(second.front());
    EXPECT_EQ(registry.moduleTypes(), second);
    EXPECT_EQ(ExpoModulesProvider().moduleTypes(), second);
}

// Test the other three answers: the background-session subscriber, the updates handler under the
// updates package's name, and entitlements without application groups, equal to the base's.
TEST(ExpoModulesProviderTest, ListsOneSubscriberOneHandlerAndNoApplicationGroups) {
    const ExpoModulesProvider registry;
    const std::vector<modules::SubscriberType> subscribers = registry.appDelegateSubscriberTypes();
    ASSERT_EQ(subscribers.size(), 1u);
    EXPECT_EQ(subscribers[0].type, std::type_index(typeid(packages::FileSystemBackgroundSessionHandler)));
    EXPECT_NE(dynamic_cast<packages::FileSystemBackgroundSessionHandler*>(subscribers[0].make().get()), nullptr);

    const std::vector<modules::HostDelegateHandlerPair> handlers = registry.hostDelegateHandlers();
    ASSERT_EQ(handlers.size(), 1u);
    EXPECT_FALSE(handlers[0].packageKey.empty());
    EXPECT_EQ(handlers[0].packageKey, packages::updatesPackageName);
    EXPECT_EQ(handlers[0].handlerType.type, std::type_index(typeid(packages::UpdatesHostDelegateHandler)));

    EXPECT_EQ(registry.codeSignEntitlements().appGroups, std::nullopt);
    EXPECT_EQ(registry.codeSignEntitlements(), modules::ModuleRegistryBase().codeSignEntitlements());
}

// Test that making the application delegate loads the registry: its subscriber is registered with the
// fan-out and its handler held under the updates package's key.
TEST(ExpoModulesProviderTest, TheLoadRegistersItsSubscriberAndHoldsItsHandler) {
    const AppDelegate delegate;
    const auto subscribers = modules::SubscriberFanOut::subscribers();
    EXPECT_EQ(std::count_if(subscribers.begin(), subscribers.end(),
                            [](const auto& s) {
                                return dynamic_cast<packages::FileSystemBackgroundSessionHandler*>(s.get()) != nullptr;
                            }),
              1);
    const std::vector<modules::RankedHandler> handlers = modules::RankedHostDelegateHandlers::all();
    ASSERT_EQ(handlers.size(), 1u);
    EXPECT_EQ(handlers[0].packageKey, packages::updatesPackageName);
    EXPECT_EQ(modules::RankedHostDelegateHandlers::bundleURL(), std::nullopt);
}

} // namespace
