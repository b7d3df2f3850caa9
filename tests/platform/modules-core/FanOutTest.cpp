#include "platform/modules-core/AppDelegateBase.h"
#include "platform/modules-core/SubscriberFanOut.h"
#include "tests/support/RecordingSubscriber.h"
#include "tests/support/ScopedSubscriber.h"

#include <gtest/gtest.h>

#include <thread>

using namespace marvolen;
using namespace marvolen::modules;

namespace {

using Recorded = marvolen::testing::CallRecord;
// A subscriber that handles links and activities or not, answers as told and records what it got.
using LinkSubscriber = marvolen::testing::RecordingSubscriber;

struct SubscriberSetup {
    bool handles;
    bool answer;
};

struct FanOutCase {
    const char* what;
    std::vector<SubscriberSetup> subscribers;
    bool answer;
    std::vector<std::string> asked;
};

const FanOutCase fanOutCases[] = {
    {"no subscribers", {}, false, {}},
    {"none handles the event", {{false, true}, {false, true}}, false, {}},
    {"all answer false", {{true, false}, {true, false}}, false, {"s0", "s1"}},
    {"the first answers true, the rest are still asked", {{true, true}, {false, true}, {true, false}}, true, {"s0", "s2"}},
    {"the last answers true", {{true, false}, {true, true}}, true, {"s0", "s1"}},
};

class FanOutTest : public ::testing::Test {
protected:
    void registerSubscribers(const std::vector<SubscriberSetup>& setups) {
        for (std::size_t i = 0; i < setups.size(); ++i) {
            scoped_.push_back(std::make_unique<ScopedSubscriber>(
                std::make_shared<LinkSubscriber>("s" + std::to_string(i), setups[i].handles, setups[i].answer, recorded_)));
        }
    }

    ui::Application application_;
    const foundation::Url url_ = *foundation::Url::parse("marvolen://encode?fps=30");
    const ui::UserActivity activity_{"browsing", foundation::Url::parse("https://marvolen.app/x")};
    Recorded recorded_;
    std::vector<std::unique_ptr<ScopedSubscriber>> scoped_;
};

// Test that open URL asks every subscriber that handles links once, in list order, with the options
// given, and answers the OR of their answers.
TEST_F(FanOutTest, OpenURLAsksEverySubscriberAndORsTheAnswers) {
    for (const FanOutCase& c : fanOutCases) {
        SCOPED_TRACE(c.what);
        recorded_ = {};
        scoped_.clear();
        registerSubscribers(c.subscribers);
        const ui::OpenURLOptions options{{"source", std::string("test")}};
        EXPECT_EQ(SubscriberFanOut::openURL(application_, url_, options), c.answer);
        EXPECT_EQ(recorded_.asked, c.asked);
        for (const ui::OpenURLOptions* seen : recorded_.options) EXPECT_EQ(seen, &options);
    }
}

// Test that continue user activity asks every subscriber that handles activities once, in list order,
// and answers the OR of their answers.
TEST_F(FanOutTest, ContinueUserActivityAsksEverySubscriberAndORsTheAnswers) {
    for (const FanOutCase& c : fanOutCases) {
        SCOPED_TRACE(c.what);
        recorded_ = {};
        scoped_.clear();
        registerSubscribers(c.subscribers);
        EXPECT_EQ(SubscriberFanOut::continueUserActivity(application_, activity_, [](auto) {}), c.answer);
        EXPECT_EQ(recorded_.asked, c.asked);
    }
}

// Test that the fan-out's restoration handler calls the given one a single time, after every asked
// subscriber has called its own (a second call not counting), with all their objects in list order,
// and with no list at all when none of them gave one.
TEST_F(FanOutTest, RestorationHandlerGathersEverySubscribersObjectsOnce) {
    const auto o1 = std::make_shared<foundation::Object>();
    const auto o2 = std::make_shared<foundation::Object>();
    const auto o3 = std::make_shared<foundation::Object>();
    struct Case {
        const char* what;
        std::vector<std::optional<ui::RestorableObjects>> replies; // in subscriber order
        std::optional<ui::RestorableObjects> expected;
    };
    const Case cases[] = {
        {"lists and an absent one", {ui::RestorableObjects{o1}, std::nullopt, ui::RestorableObjects{o2, o3}},
         ui::RestorableObjects{o1, o2, o3}},
        {"all absent", {std::nullopt, std::nullopt}, std::nullopt},
        {"one empty list", {std::nullopt, ui::RestorableObjects{}}, ui::RestorableObjects{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorded_ = {};
        scoped_.clear();
        registerSubscribers(std::vector<SubscriberSetup>(c.replies.size(), SubscriberSetup{true, false}));
        std::vector<std::optional<ui::RestorableObjects>> calls;
        ASSERT_FALSE(SubscriberFanOut::continueUserActivity(
            application_, activity_, [&calls](std::optional<ui::RestorableObjects> o) { calls.push_back(std::move(o)); }));
        ASSERT_EQ(recorded_.handlers.size(), c.replies.size());
        // Replied in reverse order, the first subscriber twice; the last reply comes from another thread.
        for (std::size_t i = c.replies.size(); i-- > 1;) recorded_.handlers[i](c.replies[i]);
        recorded_.handlers[1](c.replies[1]);
        EXPECT_TRUE(calls.empty());
        std::thread([&] { recorded_.handlers[0](c.replies[0]); }).join();
        recorded_.handlers[0](c.replies[0]);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], c.expected);
    }
}

// Test that the given handler is not called while an asked subscriber has not called its own, nor when
// no subscriber was asked at all.
TEST_F(FanOutTest, RestorationHandlerWaitsForEveryAskedSubscriber) {
    int calls = 0;
    const auto count = [&calls](std::optional<ui::RestorableObjects>) { ++calls; };
    EXPECT_FALSE(SubscriberFanOut::continueUserActivity(application_, activity_, count));
    registerSubscribers({{true, true}, {false, false}, {true, false}});
    EXPECT_TRUE(SubscriberFanOut::continueUserActivity(application_, activity_, count));
    ASSERT_EQ(recorded_.handlers.size(), 2u);
    recorded_.handlers[0](std::nullopt);
    EXPECT_EQ(calls, 0);
    recorded_.handlers[1](std::nullopt);
    EXPECT_EQ(calls, 1);
}

// Test that the base's own open-URL and user-activity handling is the fan-out's, with absent options
// as an empty map.
TEST_F(FanOutTest, TheBaseForwardsToTheFanOutWithAbsentOptionsAsAnEmptyMap) {
    struct OptionsSubscriber : AppDelegateSubscriber {
        bool handles(SubscriberEvent) const override { return true; }
        bool openURL(ui::Application&, const foundation::Url&, const ui::OpenURLOptions& options) override {
            seen = options.size();
            return true;
        }
        std::size_t seen = 99;
    };
    auto subscriber = std::make_shared<OptionsSubscriber>();
    const ScopedSubscriber registered(subscriber);
    AppDelegateBase base;
    EXPECT_TRUE(base.openURL(application_, url_, nullptr));
    EXPECT_EQ(subscriber->seen, 0u);
    const ui::OpenURLOptions options{{"a", 1}, {"b", 2}};
    EXPECT_TRUE(base.openURL(application_, url_, &options));
    EXPECT_EQ(subscriber->seen, 2u);
    EXPECT_FALSE(base.continueUserActivity(application_, activity_, nullptr));
}

} // namespace
