#include "generated/ios/RCTAppDependencyProvider.h"
#include "generated/ios/RCTModuleProviders.h"
#include "generated/ios/RCTModulesConformingToProtocolsProvider.h"
#include "generated/ios/RCTThirdPartyComponentsProvider.h"
#include "generated/ios/RCTUnstableModulesRequiringMainQueueSetupProvider.h"
#include "platform/foundation/Log.h"
#include "platform/script/ComponentView.h"
#include "platform/script/CoreModules.h"
#include "platform/script/NativeModuleProvider.h"
#include "tests/support/ScopedLogCapture.h"

#include <gtest/gtest.h>

#include <barrier>
#include <thread>

using namespace marvolen;
using namespace marvolen::generated;

namespace {

// The six queries of one provider, as plain pointers, for comparing objects.
std::vector<const void*> answersOf(const RCTAppDependencyProvider& provider) {
    return {provider.imageURLLoaderClassNames().get(),   provider.imageDataDecoderClassNames().get(),
            provider.URLRequestHandlerClassNames().get(), provider.unstableModulesRequiringMainQueueSetup().get(),
            provider.thirdPartyFabricComponents().get(),  provider.moduleProviders().get()};
}

// Test that threads racing for the first queries all get the same objects, built once: one provider
// object in the map. (Each test runs in a process of its own, so these are the first queries.)
TEST(RegistriesTest, ConcurrentFirstQueriesBuildOnce) {
    constexpr int threads = 8;
    std::barrier start(threads);
    std::vector<std::vector<const void*>> answers(threads);
    std::vector<const foundation::Object*> providerObjects(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            const RCTAppDependencyProvider provider;
            start.arrive_and_wait();
            answers[t] = answersOf(provider);
            providerObjects[t] = provider.moduleProviders()->begin()->second.get();
        });
    }
    for (auto& w : workers) w.join();
    for (int t = 1; t < threads; ++t) {
        EXPECT_EQ(answers[t], answers[0]);
        EXPECT_EQ(providerObjects[t], providerObjects[0]);
    }
}

// Test that every query answers the same shared object, through any provider or straight from the
// registry, and that the map holds the same provider object each time.
TEST(RegistriesTest, EveryQueryAnswersTheSameSharedObject) {
    foundation::ScopedLogCapture capture;
    const RCTAppDependencyProvider first;
    const RCTAppDependencyProvider second;
    EXPECT_EQ(answersOf(first), answersOf(second));
    EXPECT_EQ(answersOf(first), answersOf(first));
    EXPECT_EQ(first.moduleProviders(), RCTModuleProviders::moduleProviders());
    EXPECT_EQ(first.thirdPartyFabricComponents(), RCTThirdPartyComponentsProvider::thirdPartyFabricComponents());
    EXPECT_EQ(first.imageURLLoaderClassNames(), RCTModulesConformingToProtocolsProvider::imageURLLoaderClassNames());
    EXPECT_EQ(first.unstableModulesRequiringMainQueueSetup(), RCTUnstableModulesRequiringMainQueueSetupProvider::modules());
    EXPECT_EQ(first.moduleProviders()->begin()->second, second.moduleProviders()->begin()->second);
    EXPECT_TRUE(capture.lines().empty()); // this build's provider table is sound
}

// Test that the lists hold what the build fixes: one image loader, empty (never absent) decoder and
// handler lists, and the six main-queue modules in order, each one the host knows.
TEST(RegistriesTest, ListsHoldTheBuildsTables) {
    const RCTAppDependencyProvider provider;
    ASSERT_NE(provider.imageURLLoaderClassNames(), nullptr);
    EXPECT_EQ(*provider.imageURLLoaderClassNames(), script::NameList{"MediaLibraryImageLoader"});
    EXPECT_NE(foundation::classFromString(provider.imageURLLoaderClassNames()->front()), nullptr);
    ASSERT_NE(provider.imageDataDecoderClassNames(), nullptr);
    EXPECT_TRUE(provider.imageDataDecoderClassNames()->empty());
    ASSERT_NE(provider.URLRequestHandlerClassNames(), nullptr);
    EXPECT_TRUE(provider.URLRequestHandlerClassNames()->empty());

    const script::NameList expected = {"HostAccessibility",     "HostAppearance",        "HostApplicationState",
                                       "HostDeviceInformation", "HostPlatformConstants", "HostStatusBar"};
    EXPECT_EQ(*provider.unstableModulesRequiringMainQueueSetup(), expected);
    for (const std::string& name : expected) EXPECT_NE(script::makeCoreModule(name), nullptr) << name;
}

// Test that the component map names the three components with their view classes, all component views.
TEST(RegistriesTest, ComponentMapHoldsTheThreeViewClasses) {
    const std::shared_ptr<const script::ComponentMap> components = RCTThirdPartyComponentsProvider::thirdPartyFabricComponents();
    const std::map<std::string, std::string> expected = {
        {"SafeAreaProvider", "SafeAreaProviderComponentView"},
        {"SafeAreaView", "SafeAreaViewComponentView"},
        {"WebPageView", "WebPageView"},
    };
    ASSERT_EQ(components->size(), expected.size());
    for (const auto& [component, className] : expected) {
        const auto it = components->find(component);
        ASSERT_NE(it, components->end()) << component;
        ASSERT_NE(it->second, nullptr) << component;
        EXPECT_EQ(it->second->name(), className);
        EXPECT_TRUE(it->second->isSubclassOf<script::ComponentView>()) << className;
    }
}

// Test that the module provider map holds the web view's module, under its name, as an object that
// answers the provider operation and provides that module.
TEST(RegistriesTest, ModuleProviderMapHoldsTheWebViewModule) {
    const std::shared_ptr<const script::ModuleProviderMap> providers = RCTModuleProviders::moduleProviders();
    ASSERT_EQ(providers->size(), 1u);
    const auto& [name, provider] = *providers->begin();
    EXPECT_EQ(name, "WebPageModule");
    EXPECT_TRUE(foundation::respondsToOperation(provider, script::moduleProviderOperation));
    auto* moduleProvider = dynamic_cast<script::NativeModuleProvider*>(provider.get());
    ASSERT_NE(moduleProvider, nullptr);
    ASSERT_NE(moduleProvider->nativeModuleForName(name), nullptr);
    EXPECT_EQ(moduleProvider->nativeModuleForName(name)->name(), name);
}

} // namespace
