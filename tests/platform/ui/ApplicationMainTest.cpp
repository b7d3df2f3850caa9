#include "platform/ui/ApplicationMain.h"

#include "platform/foundation/ClassRuntime.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/Screen.h"
#include "tests/support/ScopedLogCapture.h"

#include <gtest/gtest.h>

#include <any>
#include <optional>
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
    // The URL of the launch options, and every open-URL event: its URL, whether it had options and
    // how many launches had happened by then.
    std::optional<std::string> launchURL;
    struct Opened {
        std::string url;
        bool optionsAbsent;
        int launchesBefore;
    };
    std::vector<Opened> opened;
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
        if (options != nullptr) {
            if (const auto it = options->find(launchOptionsURLKey); it != options->end()) {
                seen.launchURL = std::any_cast<foundation::Url>(it->second).absoluteString();
            }
        }
        postToMainThread([] { seen.laterTaskRan = true; });
        return true;
    }
    bool openURL(Application&, const foundation::Url& url, const OpenURLOptions* options) override {
        seen.opened.push_back({url.absoluteString(), options == nullptr, seen.launches});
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

// Test that the delegate is made by name and launched once on the main thread, without options when the
// command line holds only the program's name, that the loop runs what the launch posted, and that
// applicationMain then releases the delegate and returns 0, having logged nothing.
TEST(ApplicationMainTest, LaunchesTheDelegateAndReturnsZeroWhenTheLoopEnds) {
    seen = {};
    char program[] = "program";
    char* argv[] = {program, nullptr};
    foundation::ScopedLogCapture capture;
    EXPECT_EQ(applicationMain(1, argv, nullptr, "TestAppDelegate"), 0);
    EXPECT_EQ(seen.launches, 1);
    EXPECT_TRUE(seen.optionsAbsent);
    EXPECT_TRUE(seen.onMainThread);
    EXPECT_EQ(seen.arguments, (std::vector<std::string>{"program"}));
    EXPECT_TRUE(seen.laterTaskRan);
    EXPECT_TRUE(seen.destroyed);
    EXPECT_EQ(capture.lines(), std::vector<std::string>{});
}

// Test that a command line of arguments that are no URLs launches with options that hold no URL, opens
// nothing, and logs one line naming each argument as it is.
TEST(ApplicationMainTest, LogsEachArgumentThatIsNotAURL) {
    seen = {};
    std::string arguments[] = {"program", "--flag", "marvolen encode", "marvolen//typo", "two\nlines"};
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    foundation::ScopedLogCapture capture;
    EXPECT_EQ(applicationMain(static_cast<int>(argv.size()), argv.data(), nullptr, "TestAppDelegate"), 0);
    EXPECT_EQ(seen.launches, 1);
    EXPECT_FALSE(seen.optionsAbsent);
    EXPECT_EQ(seen.launchURL, std::nullopt);
    EXPECT_TRUE(seen.opened.empty());
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{
                  "Application main: ignoring the argument \u201c--flag\u201d, which is not a URL",
                  "Application main: ignoring the argument \u201cmarvolen encode\u201d, which is not a URL",
                  "Application main: ignoring the argument \u201cmarvolen//typo\u201d, which is not a URL",
                  "Application main: ignoring the argument \u201ctwo\nlines\u201d, which is not a URL"}));
}

// Test that the arguments that are absolute URLs are delivered after the launch, in order and without
// options, as open-URL events, with the first also in the launch options; other arguments are not.
TEST(ApplicationMainTest, DeliversURLArgumentsAsOpenURLEventsAfterTheLaunch) {
    seen = {};
    std::string arguments[] = {"marvolen://program", "marvolen://encode?folder=%2Ftmp&fps=30", "--flag",
                               "/plain/path", "relative", "file:///tmp/x.mp4"};
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    foundation::ScopedLogCapture capture;
    EXPECT_EQ(applicationMain(static_cast<int>(argv.size()), argv.data(), nullptr, "TestAppDelegate"), 0);
    EXPECT_EQ(capture.lines().size(), 3u);
    EXPECT_EQ(seen.launches, 1);
    EXPECT_FALSE(seen.optionsAbsent);
    EXPECT_EQ(seen.launchURL, "marvolen://encode?folder=%2Ftmp&fps=30");
    ASSERT_EQ(seen.opened.size(), 2u); // the program's own name is not an argument
    EXPECT_EQ(seen.opened[0].url, "marvolen://encode?folder=%2Ftmp&fps=30");
    EXPECT_EQ(seen.opened[1].url, "file:///tmp/x.mp4");
    for (const auto& o : seen.opened) {
        EXPECT_TRUE(o.optionsAbsent);
        EXPECT_EQ(o.launchesBefore, 1);
    }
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
