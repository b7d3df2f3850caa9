/*
 * Tests AppDelegate's launch with recording doubles: a factory installed through the scoped maker,
 * an AppDelegate subclass whose setters and window reader log themselves, and a subscriber that
 * answers launch with a fixed value. Each double appends to one shared Recorder, so the order of
 * its steps and the snapshots taken inside each step show what the launch had done by then. The
 * Recorder is never reset within a test, so later launches add to what earlier ones wrote. Two
 * plain tests check the release order on destruction and lookup through the class runtime.
 */
#include "app/AppDelegate.h"

#include "app/ReactNativeDelegate.h"
#include "generated/ios/RCTAppDependencyProvider.h"
#include "platform/foundation/ClassRuntime.h"
#include "platform/modules-core/ModuleHostFactory.h"
#include "platform/modules-core/SubscriberFanOut.h"
#include "platform/ui/Screen.h"
#include "tests/support/ScopedModuleHostFactoryMaker.h"
#include "tests/support/ScopedSubscriber.h"

#include <gtest/gtest.h>

#include <any>

using namespace marvolen;
using namespace marvolen::app;

namespace {

// Everything the launch did, step by step, with what each step could see of the steps before it.
struct Recorder {
    // Step names in the order the doubles ran them, across every launch of the test.
    std::vector<std::string> steps;
    // Set by RecordingAppDelegate's constructor so the factory can inspect the delegate's fields
    // while the launch runs.
    const AppDelegate* appDelegate = nullptr;

    // Seen when the factory was made.
    bool factoryDelegateIsBundleDelegate = false;
    bool providerUnsetWhenFactoryMade = false;
    bool fieldsEmptyWhenFactoryMade = false;
    // Seen when the bundle delegate was stored.
    bool providerSetBeforeDelegateStored = false;
    // Seen by the start operation.
    std::string startedModule;
    std::shared_ptr<ui::Window> startWindow;
    std::optional<ui::LaunchOptions> startOptions;
    bool windowNotYetKeyAtStart = false;
    // Seen by the subscriber.
    bool subscriberAsked = false;
    // The pointer the subscriber received, compared by address to show the options were passed
    // rather than copied.
    const ui::LaunchOptions* subscriberOptions = nullptr;
};

class RecordingFactory : public modules::ModuleHostFactory {
public:
    RecordingFactory(const std::shared_ptr<modules::ModuleHostFactoryDelegate>& delegate, Recorder& recorder)
        : ModuleHostFactory(delegate), recorder_(recorder) {
        recorder_.steps.push_back("make factory");
        // True only if the launch hands the factory a bundle delegate of type ReactNativeDelegate.
        recorder_.factoryDelegateIsBundleDelegate = dynamic_cast<ReactNativeDelegate*>(delegate.get()) != nullptr;
        recorder_.providerUnsetWhenFactoryMade = delegate->dependencyProvider() == nullptr;
        recorder_.fieldsEmptyWhenFactoryMade = recorder_.appDelegate->reactNativeDelegate() == nullptr &&
                                               recorder_.appDelegate->reactNativeFactory() == nullptr &&
                                               recorder_.appDelegate->hostFactory() == nullptr;
    }

    void startRootComponent(std::string_view moduleName, const std::shared_ptr<ui::Window>& window,
                            std::optional<ui::LaunchOptions> launchOptions) override {
        recorder_.steps.push_back("start root component");
        recorder_.startedModule = moduleName;
        recorder_.startWindow = window;
        // Optional by value: an absent value means the launch passed no options.
        recorder_.startOptions = std::move(launchOptions);
        // True only when a window came and it is not yet key and has no root view, so the start
        // ran before either was set up.
        recorder_.windowNotYetKeyAtStart = window && !window->isKeyWindow() && window->rootView() == nullptr;
    }

private:
    Recorder& recorder_;
};

// An AppDelegate whose class-table operations record that the launch called them.
class RecordingAppDelegate : public AppDelegate {
public:
    // Publishes itself to the recorder before any launch, since the factory reads its fields
    // through that pointer.
    explicit RecordingAppDelegate(Recorder& recorder) : recorder_(recorder) { recorder_.appDelegate = this; }

    void setReactNativeDelegate(std::shared_ptr<modules::ModuleHostFactoryDelegate> delegate) override {
        recorder_.steps.push_back("store reactNativeDelegate");
        // Checks that a dependency provider was already attached to the delegate when the launch
        // stores it.
        recorder_.providerSetBeforeDelegateStored =
            dynamic_cast<generated::RCTAppDependencyProvider*>(delegate->dependencyProvider().get()) != nullptr;
        // Each override forwards to the base so the launch behaves as it would without the
        // recording.
        AppDelegate::setReactNativeDelegate(std::move(delegate));
    }
    void setReactNativeFactory(std::shared_ptr<script::HostFactory> factory) override {
        recorder_.steps.push_back("store reactNativeFactory");
        AppDelegate::setReactNativeFactory(std::move(factory));
    }
    void setHostFactory(std::shared_ptr<script::HostFactory> factory) override {
        recorder_.steps.push_back("hand factory to base");
        AppDelegate::setHostFactory(std::move(factory));
    }
    void setWindow(std::shared_ptr<ui::Window> window) override {
        recorder_.steps.push_back("store window");
        AppDelegate::setWindow(std::move(window));
    }
    // recorder_ is a reference, so this const reader can still log; a read through the
    // ApplicationDelegate interface also lands here.
    std::shared_ptr<ui::Window> window() const override {
        recorder_.steps.push_back("read window");
        return AppDelegate::window();
    }

private:
    Recorder& recorder_;
};

class LaunchSubscriber : public modules::AppDelegateSubscriber {
public:
    LaunchSubscriber(Recorder& recorder, bool handlesLaunch, bool answer)
        : recorder_(recorder), handlesLaunch_(handlesLaunch), answer_(answer) {}
    // Opts into the launch event only when constructed to; otherwise the launch must not ask it,
    // as LaunchAnswersTrueInEveryCase checks.
    bool handles(modules::SubscriberEvent event) const override {
        return event == modules::SubscriberEvent::Launch && handlesLaunch_;
    }
    bool didFinishLaunching(ui::Application&, const ui::LaunchOptions* options) override {
        recorder_.steps.push_back("subscriber launch");
        recorder_.subscriberAsked = true;
        recorder_.subscriberOptions = options;
        // A fixed answer lets the tests show that the launch result does not follow the
        // subscriber's.
        return answer_;
    }

private:
    Recorder& recorder_;
    bool handlesLaunch_;
    bool answer_;
};

// Launches a RecordingAppDelegate with a recording factory installed.
class AppDelegateLaunchTest : public ::testing::Test {
protected:
    bool launch(const ui::LaunchOptions* options) {
        // The maker is installed only for this call, and each launch makes a new RecordingFactory
        // writing into the same recorder.
        const modules::ScopedModuleHostFactoryMaker maker(
            [this](const std::shared_ptr<modules::ModuleHostFactoryDelegate>& delegate) {
                return std::make_shared<RecordingFactory>(delegate, recorder_);
            });
        // May be called several times on one delegate; nothing in recorder_ is cleared in between.
        return appDelegate_.didFinishLaunching(application_, options);
    }

    Recorder recorder_;
    ui::Application application_;
    // Declared after recorder_ so the recorder exists when this constructor stores itself in it.
    RecordingAppDelegate appDelegate_{recorder_};
};

// Test that the launch takes its steps in their order, each seeing what the steps before it did.
TEST_F(AppDelegateLaunchTest, LaunchTakesItsStepsInOrder) {
    const modules::ScopedSubscriber registered(std::make_shared<LaunchSubscriber>(recorder_, true, true));
    EXPECT_TRUE(launch(nullptr));
    // Factory first, then the stored fields, then the window read just before the root component
    // starts, with the subscriber last.
    EXPECT_EQ(recorder_.steps, (std::vector<std::string>{
                                   "make factory",
                                   "store reactNativeDelegate",
                                   "store reactNativeFactory",
                                   "hand factory to base",
                                   "store window",
                                   "read window",
                                   "start root component",
                                   "subscriber launch",
                               }));
    EXPECT_TRUE(recorder_.factoryDelegateIsBundleDelegate);
    EXPECT_TRUE(recorder_.providerUnsetWhenFactoryMade);
    EXPECT_TRUE(recorder_.fieldsEmptyWhenFactoryMade);
    EXPECT_TRUE(recorder_.providerSetBeforeDelegateStored);
    EXPECT_EQ(recorder_.startedModule, "main");
    EXPECT_TRUE(recorder_.windowNotYetKeyAtStart);
}

// Test that after launch the three fields are set and agree with each other: the window over the main
// screen's bounds, the same read by name and from the field; the base's factory is reactNativeFactory,
// made over reactNativeDelegate, whose provider is an RCTAppDependencyProvider.
TEST_F(AppDelegateLaunchTest, LaunchSetsTheFieldsConsistently) {
    // A default-constructed delegate starts with all four values null, so whatever follows was set
    // by the launch.
    const AppDelegate fresh;
    EXPECT_EQ(fresh.window(), nullptr);
    EXPECT_EQ(fresh.reactNativeDelegate(), nullptr);
    EXPECT_EQ(fresh.reactNativeFactory(), nullptr);
    EXPECT_EQ(fresh.hostFactory(), nullptr);

    EXPECT_TRUE(launch(nullptr));
    // Reading through the ApplicationDelegate base reaches the overridden window(), which records
    // a step too.
    const ui::ApplicationDelegate& asProtocol = appDelegate_;
    const std::shared_ptr<ui::Window> byName = asProtocol.window();
    std::shared_ptr<ui::Window> byField;
    // accessWindow exposes the stored field itself, so this compares storage with the virtual
    // reader.
    appDelegate_.accessWindow([&byField](std::shared_ptr<ui::Window>& field) { byField = field; });
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName, byField);
    EXPECT_EQ(byName, recorder_.startWindow);
    EXPECT_EQ(byName->frame(), ui::Screen::mainScreen().bounds());

    ASSERT_NE(appDelegate_.reactNativeFactory(), nullptr);
    EXPECT_EQ(appDelegate_.hostFactory(), appDelegate_.reactNativeFactory());
    std::shared_ptr<script::HostFactory> factoryField;
    appDelegate_.accessReactNativeFactory([&](std::shared_ptr<script::HostFactory>& field) { factoryField = field; });
    EXPECT_EQ(factoryField, appDelegate_.reactNativeFactory());
    EXPECT_NE(dynamic_cast<modules::ModuleHostFactory*>(factoryField.get()), nullptr);

    const std::shared_ptr<modules::ModuleHostFactoryDelegate> delegate = appDelegate_.reactNativeDelegate();
    EXPECT_NE(dynamic_cast<ReactNativeDelegate*>(delegate.get()), nullptr);
    // The factory keeps the very delegate the AppDelegate stored.
    EXPECT_EQ(appDelegate_.reactNativeFactory()->delegate(), delegate);
    EXPECT_NE(dynamic_cast<generated::RCTAppDependencyProvider*>(delegate->dependencyProvider().get()), nullptr);
}

// Test that absent options stay absent for the start operation and the subscribers, and that given
// options reach the start operation as the same entries and the subscribers as received.
TEST_F(AppDelegateLaunchTest, OptionsAbsentStayAbsentAndPresentPassUnchanged) {
    const auto subscriber = std::make_shared<LaunchSubscriber>(recorder_, true, false);
    const modules::ScopedSubscriber registered(subscriber);

    // First launch without options; the second below reuses the recorder, overwriting startOptions
    // and subscriberOptions.
    EXPECT_TRUE(launch(nullptr));
    EXPECT_FALSE(recorder_.startOptions.has_value());
    EXPECT_TRUE(recorder_.subscriberAsked);
    EXPECT_EQ(recorder_.subscriberOptions, nullptr);

    // Values sit in std::any, so the casts below must name the stored types exactly: a
    // std::string, not a character pointer, and an int.
    const ui::LaunchOptions options = {{"url", std::string("marvolen://open")}, {"count", 3}};
    EXPECT_TRUE(launch(&options));
    ASSERT_TRUE(recorder_.startOptions.has_value());
    ASSERT_EQ(recorder_.startOptions->size(), 2u);
    EXPECT_EQ(std::any_cast<std::string>(recorder_.startOptions->at("url")), "marvolen://open");
    EXPECT_EQ(std::any_cast<int>(recorder_.startOptions->at("count")), 3);
    // Address equality: subscribers get the caller's own options object, while the start operation
    // received a copy by value.
    EXPECT_EQ(recorder_.subscriberOptions, &options);
}

// Test that the launch answers true with no subscriber, with one that does not handle launch, and with
// one that answers false.
TEST_F(AppDelegateLaunchTest, LaunchAnswersTrueInEveryCase) {
    EXPECT_TRUE(launch(nullptr));
    {
        const modules::ScopedSubscriber ignoring(std::make_shared<LaunchSubscriber>(recorder_, false, true));
        EXPECT_TRUE(launch(nullptr));
        // Still false from the first launch too, so this check must come before any handling
        // subscriber is asked, since the recorder is never reset.
        EXPECT_FALSE(recorder_.subscriberAsked);
    }
    // Registered after the ignoring one's scope has ended, so only this subscriber is active.
    const modules::ScopedSubscriber refusing(std::make_shared<LaunchSubscriber>(recorder_, true, false));
    EXPECT_TRUE(launch(nullptr));
    EXPECT_TRUE(recorder_.subscriberAsked);
}

// Test that destruction releases the window, the bundle delegate and the factory, in that order.
TEST(AppDelegateTest, DestructionReleasesWindowDelegateFactoryInOrder) {
    // Declared before the block so it outlives the objects whose destructors write to it.
    std::vector<std::string> released;
    struct Window : ui::Window {
        explicit Window(std::vector<std::string>& r) : ui::Window({}), log(r) {}
        ~Window() override { log.push_back("window"); }
        std::vector<std::string>& log;
    };
    struct Delegate : modules::ModuleHostFactoryDelegate {
        explicit Delegate(std::vector<std::string>& r) : log(r) {}
        ~Delegate() override { log.push_back("delegate"); }
        std::vector<std::string>& log;
    };
    struct Factory : modules::ModuleHostFactory {
        Factory(const std::shared_ptr<modules::ModuleHostFactoryDelegate>& d, std::vector<std::string>& r)
            : ModuleHostFactory(d), log(r) {}
        ~Factory() override { log.push_back("factory"); }
        std::vector<std::string>& log;
    };
    {
        AppDelegate appDelegate;
        auto delegate = std::make_shared<Delegate>(released);
        appDelegate.setReactNativeFactory(std::make_shared<Factory>(delegate, released));
        // The local is moved from, so it keeps no owner of the delegate alive past the block.
        appDelegate.setReactNativeDelegate(std::move(delegate));
        appDelegate.setWindow(std::make_shared<Window>(released));
    }
    // The expected order is the reverse of the order the objects were stored in.
    EXPECT_EQ(released, (std::vector<std::string>{"window", "delegate", "factory"}));
}

// Test that the class runtime knows the application delegate by its name.
TEST(AppDelegateTest, IsRegisteredByName) {
    // Looks the delegate up through the class runtime's name table, not by its C++ type.
    const foundation::Class* cls = foundation::classFromString("AppDelegate");
    ASSERT_NE(cls, nullptr);
    EXPECT_TRUE(cls->isSubclassOf<modules::AppDelegateBase>());
    EXPECT_NE(std::dynamic_pointer_cast<ui::ApplicationDelegate>(cls->makeInstance()), nullptr);
}

} // namespace
