#include "platform/ui/ApplicationMain.h"

#include "platform/foundation/ClassRuntime.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/Screen.h"

#include <gtest/gtest.h>

#include <thread>

using namespace marvolen;
using namespace marvolen::ui;

namespace {

// What the test delegate saw; one launch per test process run of applicationMain.
struct Seen {
    int launches = 0;
    bool optionsAbsent = false;
    bool onMainThread = false;
    std::vector<std::string> arguments;
    bool laterTaskRan = false;
    bool destroyed = false;
};
Seen seen;

class TestAppDelegate : public Responder, public ApplicationDelegate {
public:
    ~TestAppDelegate() override { seen.destroyed = true; }
    bool didFinishLaunching(Application& application, const LaunchOptions* options) override {
        ++seen.launches;
        seen.optionsAbsent = options == nullptr;
        seen.onMainThread = isMainThread();
        seen.arguments = application.arguments();
        postToMainThread([] { seen.laterTaskRan = true; });
        return true;
    }
};

class TestApplication : public Application {};
class NotAnApplication : public foundation::Object {};

} // namespace

MARVOLEN_REGISTER_CLASS(TestAppDelegate, Responder, "TestAppDelegate", {})
MARVOLEN_REGISTER_CLASS(TestApplication, Application, "TestApplication", {})
MARVOLEN_REGISTER_CLASS(NotAnApplication, foundation::Object, "NotAnApplication", {})

namespace {

// Test that the delegate is made by name and launched once on the main thread without options, that
// the loop runs what the launch posted, and that applicationMain then releases the delegate and returns 0.
TEST(ApplicationMainTest, LaunchesTheDelegateAndReturnsZeroWhenTheLoopEnds) {
    seen = {};
    char program[] = "program";
    char flag[] = "--flag";
    char* argv[] = {program, flag, nullptr};
    EXPECT_EQ(applicationMain(2, argv, nullptr, "TestAppDelegate"), 0);
    EXPECT_EQ(seen.launches, 1);
    EXPECT_TRUE(seen.optionsAbsent);
    EXPECT_TRUE(seen.onMainThread);
    EXPECT_EQ(seen.arguments, (std::vector<std::string>{"program", "--flag"}));
    EXPECT_TRUE(seen.laterTaskRan);
    EXPECT_TRUE(seen.destroyed);
}

// Test that a principal class derived from the application class is accepted.
TEST(ApplicationMainTest, AcceptsAPrincipalApplicationClass) {
    seen = {};
    EXPECT_EQ(applicationMain(0, nullptr, "TestApplication", "TestAppDelegate"), 0);
    EXPECT_EQ(seen.launches, 1);
}

// Test that classes that cannot be found or are of the wrong kind fail with a log line and no launch,
// as does a call off the main thread.
TEST(ApplicationMainTest, RefusesUnknownOrUnfitClasses) {
    struct Case {
        const char* principal;
        const char* delegate;
    };
    for (const Case& c : {Case{nullptr, "NoSuchDelegate"}, Case{nullptr, "NotAnApplication"},
                          Case{"NoSuchApplication", "TestAppDelegate"}, Case{"NotAnApplication", "TestAppDelegate"}}) {
        seen = {};
        foundation::ScopedLogCapture capture;
        EXPECT_EQ(applicationMain(0, nullptr, c.principal, c.delegate), 1);
        EXPECT_EQ(seen.launches, 0);
        EXPECT_EQ(capture.lines().size(), 1u);
    }
    int offMain = 0;
    std::thread([&] { offMain = applicationMain(0, nullptr, nullptr, "TestAppDelegate"); }).join();
    EXPECT_EQ(offMain, 1);
}

// Test that the main screen is the fixed headless rectangle, the same on every call.
TEST(ApplicationMainTest, MainScreenHasTheHeadlessBounds) {
    EXPECT_EQ(Screen::mainScreen().bounds(), (Rect{0, 0, 390, 844}));
    EXPECT_EQ(&Screen::mainScreen(), &Screen::mainScreen());
}

} // namespace
