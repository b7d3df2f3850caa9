#include "app/ReactNativeDelegate.h"

#include "platform/foundation/Bundle.h"
#include "tests/support/ScopedMainBundle.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace marvolen;
using namespace marvolen::app;
namespace fs = std::filesystem;

namespace {

const foundation::Url bridgeOwnURL = *foundation::Url::parse("https://bundles.example/own.jsbundle");
const foundation::Url derivedURL = *foundation::Url::parse("file:///derived/main.jsbundle");

class DerivedDelegate : public ReactNativeDelegate {
public:
    std::optional<foundation::Url> bundleURL() const override { return derivedURL; }
};

// A temporary package standing in for the main bundle, with decoys that must never be taken.
class ReactNativeDelegateTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* decoy : {"main.js", "main.JSBUNDLE", "index.jsbundle", "main"}) {
            std::ofstream(folder_ / decoy) << "decoy";
        }
        standIn_.emplace(foundation::Bundle::atPath(folder_.string()));
    }
    void TearDown() override { standIn_.reset(); }
    std::optional<foundation::Url> addBundle() {
        std::ofstream(folder_ / "main.jsbundle") << "host.registerRoot('main', function () {});";
        return foundation::Url::fileURLWithPath((folder_ / "main.jsbundle").string());
    }

    marvolen::testing::TempDir temp_;
    const fs::path folder_ = temp_.path();
    std::optional<foundation::ScopedMainBundle> standIn_;
};

// Test the answers for a package with main.jsbundle: its URL, for a bridge without a URL of its own
// and for no bridge; a bridge with its own URL gets that one.
TEST_F(ReactNativeDelegateTest, PackageWithTheBundle) {
    const std::optional<foundation::Url> expected = addBundle();
    const ReactNativeDelegate delegate;
    const script::Bridge bridgeWithout;
    const script::Bridge bridgeWith(bridgeOwnURL);
    EXPECT_EQ(delegate.bundleURL(), expected);
    EXPECT_EQ(delegate.sourceURLForBridge(&bridgeWithout), expected);
    EXPECT_EQ(delegate.sourceURLForBridge(nullptr), expected);
    EXPECT_EQ(delegate.sourceURLForBridge(&bridgeWith), bridgeOwnURL);
}

// Test the answers for a package without it (only decoys): none, unless the bridge has its own URL.
TEST_F(ReactNativeDelegateTest, PackageWithoutTheBundle) {
    const ReactNativeDelegate delegate;
    const script::Bridge bridgeWithout;
    const script::Bridge bridgeWith(bridgeOwnURL);
    EXPECT_EQ(delegate.bundleURL(), std::nullopt);
    EXPECT_EQ(delegate.sourceURLForBridge(&bridgeWithout), std::nullopt);
    EXPECT_EQ(delegate.sourceURLForBridge(nullptr), std::nullopt);
    EXPECT_EQ(delegate.sourceURLForBridge(&bridgeWith), bridgeOwnURL);
}

// Test that the answer is not cached: a bundle added after the first question is found by the next.
TEST_F(ReactNativeDelegateTest, LooksTheBundleUpOnEveryQuestion) {
    const ReactNativeDelegate delegate;
    EXPECT_EQ(delegate.bundleURL(), std::nullopt);
    const std::optional<foundation::Url> expected = addBundle();
    EXPECT_EQ(delegate.bundleURL(), expected);
}

// Test that a derived delegate overriding only the bundle URL changes the bridge fallback too, through
// the base type the host uses, while a bridge's own URL still comes first.
TEST_F(ReactNativeDelegateTest, DerivedBundleURLChangesTheBridgeFallback) {
    addBundle();
    const DerivedDelegate derived;
    const script::HostFactoryDelegate& asHostSees = derived;
    const script::Bridge bridgeWithout;
    const script::Bridge bridgeWith(bridgeOwnURL);
    EXPECT_EQ(asHostSees.sourceURLForBridge(&bridgeWithout), derivedURL);
    EXPECT_EQ(asHostSees.sourceURLForBridge(nullptr), derivedURL);
    EXPECT_EQ(asHostSees.sourceURLForBridge(&bridgeWith), bridgeOwnURL);
}

} // namespace
