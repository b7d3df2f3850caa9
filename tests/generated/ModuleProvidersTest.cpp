#include "generated/ios/RCTModuleProviders.h"

#include "platform/foundation/ClassRuntime.h"
#include "platform/foundation/Log.h"
#include "platform/script/NativeModuleProvider.h"
#include "tests/support/ScopedLogCapture.h"

#include <gtest/gtest.h>

using namespace marvolen;
using namespace marvolen::generated;

namespace {

// Counts live instances, so a test can see that a dropped instance is not kept anywhere.
int liveUnfitProviders = 0;

class UnfitProvider : public foundation::Object {
public:
    UnfitProvider() { ++liveUnfitProviders; }
    ~UnfitProvider() override { --liveUnfitProviders; }
};

class FitProvider : public foundation::Object {};
class NothingMadeProvider : public foundation::Object {};

} // namespace

MARVOLEN_REGISTER_CLASS(UnfitProvider, foundation::Object, "UnfitProvider", {"someOtherOperation"})
MARVOLEN_REGISTER_CLASS(FitProvider, foundation::Object, "FitProvider", {marvolen::script::moduleProviderOperation})
MARVOLEN_REGISTER_CLASS_WITH_MAKER(NothingMadeProvider, foundation::Object, "NothingMadeProvider",
                                   [] { return std::shared_ptr<foundation::Object>(); },
                                   {marvolen::script::moduleProviderOperation})

namespace {

// Test that a table entry naming no class gives one error line filled with the provider class name
// (not the module name), that the entry is left out, and that the other entries are still built.
TEST(ModuleProvidersTest, MissingClassIsLoggedAndLeftOut) {
    foundation::ScopedLogCapture capture;
    const auto providers = RCTModuleProviders::buildModuleProviders({
        {"AModule", "NoSuchProviderClass"},
        {"BModule", "FitProvider"},
    });
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], "[error] generated/ios/RCTModuleProviders:32 "
                                  "Module provider NoSuchProviderClass cannot be found in the runtime");
    ASSERT_EQ(providers->size(), 1u);
    EXPECT_TRUE(providers->contains("BModule"));
}

// Test that a found class whose instance does not answer the provider operation (or that makes no
// instance) gives one error line each, filled with the class name, and that the instance is dropped.
TEST(ModuleProvidersTest, ProviderThatDoesNotAnswerIsLoggedAndDropped) {
    foundation::ScopedLogCapture capture;
    const auto providers = RCTModuleProviders::buildModuleProviders({
        {"AModule", "UnfitProvider"},
        {"BModule", "NothingMadeProvider"},
        {"CModule", "FitProvider"},
    });
    const std::vector<std::string> lines = capture.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[error] generated/ios/RCTModuleProviders:38 "
                        "Module provider UnfitProvider does not conform to NativeModuleProvider");
    EXPECT_EQ(lines[1], "[error] generated/ios/RCTModuleProviders:38 "
                        "Module provider NothingMadeProvider does not conform to NativeModuleProvider");
    ASSERT_EQ(providers->size(), 1u);
    EXPECT_TRUE(providers->contains("CModule"));
    EXPECT_EQ(liveUnfitProviders, 0);
}

// Test that every entry may fail, leaving an empty map rather than none, and that the build's own
// table names the web view module as its own provider.
TEST(ModuleProvidersTest, AllEntriesFailingGivesAnEmptyMap) {
    foundation::ScopedLogCapture capture;
    const auto providers = RCTModuleProviders::buildModuleProviders({{"AModule", "NoSuchProviderClass"}});
    ASSERT_NE(providers, nullptr);
    EXPECT_TRUE(providers->empty());
    EXPECT_EQ(RCTModuleProviders::providerClassTable(),
              (RCTModuleProviders::ProviderClassTable{{"WebPageModule", "WebPageModule"}}));
}

} // namespace
