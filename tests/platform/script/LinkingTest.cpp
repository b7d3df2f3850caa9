#include "platform/script/Linking.h"

#include "platform/foundation/Log.h"
#include "platform/script/ScriptHost.h"
#include "platform/ui/RunLoop.h"
#include "tests/support/ScopedLinkingService.h"
#include "tests/support/ScopedLogCapture.h"

#include <gtest/gtest.h>

#include <thread>

using namespace marvolen;
using namespace marvolen::script;

namespace {

// Runs a script in a host; a failure shows the script's error.
void evaluate(ScriptHost& host, std::string_view source) {
    const foundation::Result<void> ran = host.evaluate(source, "test.js");
    ASSERT_TRUE(ran.ok()) << ran.error().localizedDescription();
}

class LinkingTest : public ::testing::Test {
protected:
    ui::Application application_;
    const foundation::Url url_ = *foundation::Url::parse("marvolen://encode?folder=%2Ftmp%2Fa%20b&fps=30");
    foundation::ScopedLogCapture capture_;
};

// Test that a URL reaches every listener of every running host, in order, and that the answer says
// whether any listener took it; a listener that throws is logged and does not count.
TEST_F(LinkingTest, OpenURLDeliversToEveryListener) {
    EXPECT_FALSE(Linking::openURL(application_, url_, {})); // no host
    {
        ScriptHost first;
        ScriptHost second;
        EXPECT_FALSE(Linking::openURL(application_, url_, {})); // no listener
        evaluate(first, "host.onLink(function (u) { host.log('first a ' + u); });"
                        "host.onLink(function (u) { host.log('first b ' + u); });");
        evaluate(second, "host.onLink(function (u) { throw new Error('refused'); });");
        EXPECT_TRUE(Linking::openURL(application_, url_, {}));
        const std::vector<std::string> lines = capture_.lines();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], "first a marvolen://encode?folder=%2Ftmp%2Fa%20b&fps=30");
        EXPECT_EQ(lines[1], "first b marvolen://encode?folder=%2Ftmp%2Fa%20b&fps=30");
        EXPECT_NE(lines[2].find("[error] platform/script/ScriptHost"), std::string::npos) << lines[2];
        EXPECT_NE(lines[2].find("A link listener threw: Error: refused"), std::string::npos) << lines[2];

        ScriptHost onlyThrowing;
        evaluate(onlyThrowing, "host.onLink(function () { throw 1; });");
        EXPECT_TRUE(onlyThrowing.deliverLink("x") == false);
    }
    EXPECT_FALSE(Linking::openURL(application_, url_, {})); // the hosts are gone
}

// Test that an activity's web page URL is delivered like a link, that one without is not, and that the
// service never calls the restoration handler.
TEST_F(LinkingTest, ContinueUserActivityDeliversTheWebPageURL) {
    ScriptHost host;
    evaluate(host, "host.onLink(function (u) { host.log('link ' + u); });");
    int restorations = 0;
    const auto handler = [&restorations](std::optional<ui::RestorableObjects>) { ++restorations; };
    EXPECT_TRUE(Linking::continueUserActivity(application_, {"browsing", foundation::Url::parse("https://marvolen.app/p")},
                                              handler));
    EXPECT_FALSE(Linking::continueUserActivity(application_, {"handoff", std::nullopt}, handler));
    EXPECT_EQ(capture_.lines(), (std::vector<std::string>{"link https://marvolen.app/p"}));
    EXPECT_EQ(restorations, 0);
}

// Test that onLink refuses anything but a function.
TEST_F(LinkingTest, OnLinkTakesAFunction) {
    ScriptHost host;
    evaluate(host, "var refused = 0; [undefined, 1, 'f', {}].forEach(function (v) {"
                   "  try { host.onLink(v); } catch (e) { refused++; } });"
                   "host.log('refused ' + refused);");
    EXPECT_EQ(capture_.lines(), (std::vector<std::string>{"refused 4"}));
    EXPECT_FALSE(host.deliverLink("x"));
}

// Test that a stand-in service receives the class-level operations while it is installed.
TEST_F(LinkingTest, AStandInServiceReceivesTheOperations) {
    struct Answering : LinkingService {
        bool openURL(ui::Application&, const foundation::Url&, const ui::OpenURLOptions&) override { return true; }
    };
    {
        const ScopedLinkingService standIn(std::make_shared<Answering>());
        EXPECT_TRUE(Linking::openURL(application_, url_, {}));
    }
    EXPECT_FALSE(Linking::openURL(application_, url_, {}));
}

// A host with one promise made, stored as host.p, whose settlement the script logs.
class PendingPromisesTest : public ::testing::Test {
protected:
    PromiseSettler makeLoggedPromise() {
        std::optional<PendingPromises::Made> made = host_->makePromise(nullptr);
        EXPECT_TRUE(made.has_value());
        host_->defineHostProperty("p", made->promise);
        evaluate(*host_, "host.p.then(function (v) { host.log('resolved ' + v); },"
                         "            function (e) { host.log('rejected ' + e.message); });");
        return std::move(made->settler);
    }

    std::unique_ptr<ScriptHost> host_ = std::make_unique<ScriptHost>();
    foundation::ScopedLogCapture capture_;
};

// Test that a settlement is posted, not applied at once, that only the first counts, and that the run
// loop stays open until it has been applied.
TEST_F(PendingPromisesTest, SettlesOnceOnTheMainRunLoop) {
    PromiseSettler settler = makeLoggedPromise();
    EXPECT_EQ(ui::mainRunLoop().outstandingCalls(), 1u);
    std::thread([&settler] {
        settler.resolve([](JSContextRef c) { return makeString(c, "first"); });
        settler.reject([](JSContextRef c) { return makeError(c, "second"); });
    }).join();
    EXPECT_TRUE(capture_.lines().empty());
    EXPECT_EQ(host_->pendingPromiseCount(), 1u);
    ui::mainRunLoop().run();
    EXPECT_EQ(capture_.lines(), (std::vector<std::string>{"resolved first"}));
    EXPECT_EQ(host_->pendingPromiseCount(), 0u);
    EXPECT_EQ(ui::mainRunLoop().outstandingCalls(), 0u);
}

// Test that a settler dropped without settling rejects its promise, so nothing waits forever.
TEST_F(PendingPromisesTest, ADroppedSettlerRejects) {
    { PromiseSettler dropped = makeLoggedPromise(); }
    ui::mainRunLoop().run();
    EXPECT_EQ(capture_.lines(), (std::vector<std::string>{"rejected The native call ended without an answer"}));
}

// Test that a host that goes with a promise pending closes its outstanding call, and that the late
// settlement does nothing.
TEST_F(PendingPromisesTest, AHostGoneWithAPendingPromiseFreesTheRunLoop) {
    PromiseSettler settler = makeLoggedPromise();
    host_.reset();
    EXPECT_EQ(ui::mainRunLoop().outstandingCalls(), 0u);
    settler.resolve([](JSContextRef c) { return makeString(c, "late"); });
    ui::mainRunLoop().run();
    EXPECT_TRUE(capture_.lines().empty());
}

} // namespace
