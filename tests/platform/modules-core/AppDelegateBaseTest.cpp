#include "platform/modules-core/AppDelegateBase.h"

#include "platform/modules-core/ModuleHostFactory.h"
#include "platform/modules-core/SubscriberFanOut.h"
#include "tests/support/ScopedModuleHostFactoryMaker.h"
#include "tests/support/ScopedSubscriber.h"

#include <gtest/gtest.h>

using namespace marvolen;
using namespace marvolen::modules;

namespace {

// A subscriber that handles launch or not, answers as told and records what it was given.
class RecordingSubscriber : public AppDelegateSubscriber {
public:
    RecordingSubscriber(std::string name, bool handlesLaunch, bool answer, std::vector<std::string>& calls)
        : name_(std::move(name)), handlesLaunch_(handlesLaunch), answer_(answer), calls_(calls) {}

    bool handles(SubscriberEvent event) const override { return event == SubscriberEvent::Launch && handlesLaunch_; }
    bool didFinishLaunching(ui::Application&, const ui::LaunchOptions* options) override {
        calls_.push_back(name_);
        lastOptions = options;
        return answer_;
    }
    const ui::LaunchOptions* lastOptions = nullptr;

private:
    std::string name_;
    bool handlesLaunch_;
    bool answer_;
    std::vector<std::string>& calls_;
};

// Test that the launch goes, in list order, to exactly the subscribers that handle it, with the
// options as given, and that the answer is true whatever they answer.
TEST(AppDelegateBaseTest, LaunchFansOutToSubscribersThatHandleIt) {
    ui::Application application;
    AppDelegateBase base;
    EXPECT_TRUE(base.didFinishLaunching(application, nullptr)); // no subscriber at all

    std::vector<std::string> calls;
    auto first = std::make_shared<RecordingSubscriber>("first", true, false, calls);
    auto ignoring = std::make_shared<RecordingSubscriber>("ignoring", false, true, calls);
    auto second = std::make_shared<RecordingSubscriber>("second", true, false, calls);
    const ScopedSubscriber a(first), b(ignoring), c(second);
    SubscriberFanOut::registerSubscriber(first); // kept once

    const ui::LaunchOptions options = {{"key", std::string("value")}};
    EXPECT_TRUE(base.didFinishLaunching(application, &options));
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(first->lastOptions, &options);

    calls.clear();
    EXPECT_TRUE(SubscriberFanOut::didFinishLaunching(application, nullptr));
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(second->lastOptions, nullptr);
}

// Test that a scoped subscriber is gone after its scope.
TEST(AppDelegateBaseTest, ScopedSubscriberUnregisters) {
    std::vector<std::string> calls;
    {
        const ScopedSubscriber s(std::make_shared<RecordingSubscriber>("s", true, true, calls));
        EXPECT_EQ(SubscriberFanOut::subscribers().size(), 1u);
    }
    EXPECT_TRUE(SubscriberFanOut::subscribers().empty());
}

// Test that the factory hand-over keeps the factory given and releases the one it replaces.
TEST(AppDelegateBaseTest, FactoryHandOverReplacesAndReleases) {
    auto delegate = std::make_shared<ModuleHostFactoryDelegate>();
    AppDelegateBase base;
    EXPECT_EQ(base.hostFactory(), nullptr);
    auto first = std::make_shared<ModuleHostFactory>(delegate);
    std::weak_ptr<ModuleHostFactory> firstWeak = first;
    base.setHostFactory(std::move(first));
    EXPECT_EQ(base.hostFactory(), firstWeak.lock());
    auto second = std::make_shared<ModuleHostFactory>(delegate);
    base.setHostFactory(second);
    EXPECT_EQ(base.hostFactory(), second);
    EXPECT_TRUE(firstWeak.expired());
}

// Test that make() builds a framework factory over the delegate, or what an installed maker builds,
// and that the earlier maker comes back after the scope.
TEST(AppDelegateBaseTest, FactoryMakerCanBeInstalledForAScope) {
    auto delegate = std::make_shared<ModuleHostFactoryDelegate>();
    const std::shared_ptr<ModuleHostFactory> plain = ModuleHostFactory::make(delegate);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->delegate(), delegate);

    int made = 0;
    {
        const ScopedModuleHostFactoryMaker maker([&made](const std::shared_ptr<ModuleHostFactoryDelegate>& d) {
            ++made;
            return std::make_shared<ModuleHostFactory>(d);
        });
        EXPECT_EQ(ModuleHostFactory::make(delegate)->delegate(), delegate);
        EXPECT_EQ(made, 1);
    }
    ModuleHostFactory::make(delegate);
    EXPECT_EQ(made, 1);
}

} // namespace
