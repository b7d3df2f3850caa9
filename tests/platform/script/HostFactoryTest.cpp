#include "platform/script/HostFactory.h"

#include "platform/foundation/Log.h"
#include "platform/script/RootView.h"
#include "platform/script/ScriptHost.h"
#include "platform/ui/Screen.h"
#include "tests/support/ScopedLogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>
#include <unistd.h>

using namespace marvolen;
using namespace marvolen::script;
namespace fs = std::filesystem;

namespace {

class FixedBundleDelegate : public HostFactoryDelegate {
public:
    explicit FixedBundleDelegate(std::optional<foundation::Url> url) : url_(std::move(url)) {}
    std::optional<foundation::Url> bundleURL() const override { return url_; }

private:
    std::optional<foundation::Url> url_;
};

// A provider that answers fixed lists and counts how often it was asked.
class CountingProvider : public DependencyProvider {
public:
    mutable int queries = 0;
    SharedNameList mainQueue = std::make_shared<const NameList>(NameList{"HostAppearance", "NoSuchCoreModule", "HostStatusBar"});

    SharedNameList imageURLLoaderClassNames() const override { return count(empty()); }
    SharedNameList imageDataDecoderClassNames() const override { return count(empty()); }
    SharedNameList URLRequestHandlerClassNames() const override { return count(empty()); }
    SharedNameList unstableModulesRequiringMainQueueSetup() const override { return count(mainQueue); }
    std::shared_ptr<const ComponentMap> thirdPartyFabricComponents() const override {
        ++queries;
        return std::make_shared<const ComponentMap>();
    }
    std::shared_ptr<const ModuleProviderMap> moduleProviders() const override {
        ++queries;
        return std::make_shared<const ModuleProviderMap>();
    }

private:
    static SharedNameList empty() { return std::make_shared<const NameList>(); }
    SharedNameList count(SharedNameList list) const {
        ++queries;
        return list;
    }
};

// A temporary folder for bundles, a window over the main screen and a capture of the log.
class HostFactoryTest : public ::testing::Test {
protected:
    foundation::Url writeBundle(const std::string& source) {
        const fs::path path = folder_ / "main.jsbundle";
        std::ofstream(path) << source;
        return foundation::Url::fileURLWithPath(path.string());
    }

    // Starts "main" over a delegate answering the URL and answers the log lines it wrote.
    std::vector<std::string> start(std::optional<foundation::Url> url,
                                   std::optional<ui::LaunchOptions> options = std::nullopt) {
        delegate_ = std::make_shared<FixedBundleDelegate>(std::move(url));
        factory_ = std::make_unique<HostFactory>(delegate_);
        foundation::ScopedLogCapture capture;
        factory_->startRootComponent("main", window_, std::move(options));
        return capture.lines();
    }

    void expectNothingStarted() {
        EXPECT_EQ(factory_->host(), nullptr);
        EXPECT_EQ(window_->rootView(), nullptr);
        EXPECT_FALSE(window_->isKeyWindow());
        EXPECT_TRUE(window_->isHidden());
    }

    marvolen::testing::TempDir temp_;
    const fs::path folder_ = temp_.path();
    std::shared_ptr<ui::Window> window_ = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
    std::shared_ptr<FixedBundleDelegate> delegate_;
    std::unique_ptr<HostFactory> factory_;
};

constexpr const char* propsEchoBundle =
    "host.registerRoot('main', function (props) { host.log('props', JSON.stringify(props)); });";

// Test that the bundle runs, the root "main" gets the bundle URL without launch options when there are
// none, and its view fills the window, which becomes key and visible.
TEST_F(HostFactoryTest, StartsTheRootComponentInTheWindow) {
    const foundation::Url url = writeBundle(propsEchoBundle);
    const std::vector<std::string> lines = start(url);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "props {\"bundleURL\":\"" + url.absoluteString() + "\"}");

    ASSERT_NE(factory_->host(), nullptr);
    const auto* root = dynamic_cast<const RootView*>(window_->rootView().get());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->moduleName(), "main");
    EXPECT_EQ(root->frame(), (ui::Rect{0, 0, 390, 844}));
    EXPECT_TRUE(window_->isKeyWindow());
    EXPECT_FALSE(window_->isHidden());
}

// Test that launch options reach the root as an object with the same entries; kinds the script cannot
// hold arrive as null.
TEST_F(HostFactoryTest, PassesLaunchOptionsToTheRoot) {
    const foundation::Url url = writeBundle(propsEchoBundle);
    struct Opaque {};
    const ui::LaunchOptions options = {
        {"text", std::string("a \"quoted\" value")},
        {"number", 2.5},
        {"flag", true},
        {"url", *foundation::Url::parse("https://example.com/x")},
        {"nested", ui::LaunchOptions{{"inner", 7}}},
        {"opaque", Opaque{}},
    };
    const std::vector<std::string> lines = start(url, options);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "props {\"bundleURL\":\"" + url.absoluteString() +
                            "\",\"launchOptions\":{\"flag\":true,\"nested\":{\"inner\":7},\"number\":2.5,"
                            "\"opaque\":null,\"text\":\"a \\\"quoted\\\" value\",\"url\":\"https://example.com/x\"}}");
}

// Test that without a bundle URL the host says so in one line and nothing starts; a delegate that is
// gone gives no bundle URL either.
TEST_F(HostFactoryTest, WithoutABundleURLNothingStarts) {
    std::vector<std::string> lines = start(std::nullopt);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("No bundle URL: nothing to run"), std::string::npos);
    expectNothingStarted();

    const foundation::Url url = writeBundle(propsEchoBundle);
    auto delegate = std::make_shared<FixedBundleDelegate>(url);
    HostFactory factory(delegate);
    EXPECT_EQ(factory.delegate(), delegate);
    delegate.reset();
    EXPECT_EQ(factory.delegate(), nullptr);
    foundation::ScopedLogCapture capture;
    factory.startRootComponent("main", window_, std::nullopt);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find("No bundle URL: nothing to run"), std::string::npos);
}

// Test that every failure on the way to the root is logged in one line naming it, and nothing starts.
TEST_F(HostFactoryTest, FailuresOnTheWayAreLoggedAndNothingStarts) {
    struct Case {
        const char* source; // null: the bundle file does not exist
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, "Cannot read the bundle at "},
        {"throw new Error('boom');", "The bundle failed: Error: boom (at file://"},
        {"this is not javascript", "The bundle failed: SyntaxError"},
        {"host.registerRoot('main');", "host.registerRoot takes a name and a function"},
        {"host.registerRoot('other', function () {});", "No root component named main is registered"},
        {"host.registerRoot('main', function () { throw new TypeError('bad root'); });", "TypeError: bad root"},
    };
    for (const Case& c : cases) {
        const foundation::Url url = c.source ? writeBundle(c.source)
                                             : foundation::Url::fileURLWithPath((folder_ / "missing.jsbundle").string());
        const std::vector<std::string> lines = start(url);
        ASSERT_EQ(lines.size(), 1u) << c.expected;
        EXPECT_NE(lines[0].find(c.expected), std::string::npos) << lines[0];
        expectNothingStarted();
    }
}

// Test that host.log joins its arguments with a blank and writes "%" signs as they are.
TEST_F(HostFactoryTest, HostLogWritesTextAsItIs) {
    const foundation::Url url =
        writeBundle("host.registerRoot('main', function () { host.log('100% %@ %s done', 5, null, {}); });");
    const std::vector<std::string> lines = start(url);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "100% %@ %s done 5 null [object Object]");
}

// Test that the dependency provider is taken when the host starts, not when the factory is made, that
// all six answers are read, and that the listed core modules are set up (unknown names logged).
TEST_F(HostFactoryTest, ReadsTheDependencyProviderWhenStarting) {
    const foundation::Url url = writeBundle("host.registerRoot('main', function () {});");
    auto delegate = std::make_shared<FixedBundleDelegate>(url);
    HostFactory factory(delegate);
    auto provider = std::make_shared<CountingProvider>();
    delegate->setDependencyProvider(provider);

    foundation::ScopedLogCapture capture;
    factory.startRootComponent("main", window_, std::nullopt);
    EXPECT_EQ(provider->queries, 6);
    ASSERT_TRUE(factory.dependencies().has_value());
    EXPECT_EQ(factory.dependencies()->modulesRequiringMainQueueSetup, provider->mainQueue);
    ASSERT_EQ(factory.coreModules().size(), 2u);
    EXPECT_EQ(factory.coreModules()[0]->name(), "HostAppearance");
    EXPECT_TRUE(factory.coreModules()[0]->isSetUp());
    EXPECT_EQ(factory.coreModules()[1]->name(), "HostStatusBar");
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find("No core module named NoSuchCoreModule"), std::string::npos);
    EXPECT_TRUE(window_->isKeyWindow());
}

} // namespace

namespace {

// Test that a C++ exception thrown by a native function reaches the script as an exception it can
// catch, never the engine's frames: an Error with the exception's text, whatever was thrown.
TEST(ScriptHostTest, ACppExceptionInANativeFunctionBecomesTheScriptsException) {
    ScriptHost host;
    host.defineHostFunction("broken", [](JSContextRef, std::span<const JSValueRef>, JSValueRef*) -> JSValueRef {
        throw std::runtime_error("the part is broken");
    });
    host.defineHostFunction("exhausted", [](JSContextRef, std::span<const JSValueRef>, JSValueRef*) -> JSValueRef {
        throw std::bad_alloc();
    });
    host.defineHostFunction("odd", [](JSContextRef, std::span<const JSValueRef>, JSValueRef*) -> JSValueRef {
        throw 42;
    });
    foundation::ScopedLogCapture capture;
    ASSERT_TRUE(host.evaluate("var seen = [];\n"
                              "['broken', 'exhausted', 'odd'].forEach(function (name) {\n"
                              "  try { host[name](); seen.push('returned'); }\n"
                              "  catch (e) { seen.push(e instanceof Error ? e.message : 'not an Error'); }\n"
                              "});\n"
                              "host.log(JSON.stringify(seen));",
                              "test.js"));
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                   R"(["the part is broken","A native function ran out of memory","A native function failed"])"}));
}

} // namespace
