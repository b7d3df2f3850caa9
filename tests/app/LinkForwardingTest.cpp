#include "app/AppDelegate.h"

#include "platform/modules-core/SubscriberFanOut.h"
#include "platform/script/Linking.h"
#include "tests/support/RecordingSubscriber.h"
#include "tests/support/ScopedLinkingService.h"
#include "tests/support/ScopedSubscriber.h"

#include <gtest/gtest.h>

using namespace marvolen;

namespace {

// Every receiver's call, in order, with the options it saw.
using Journal = marvolen::testing::CallRecord;
using marvolen::testing::RecordingSubscriber;

class RecordingLinking : public script::LinkingService {
public:
    RecordingLinking(bool answer, Journal& journal) : answer_(answer), journal_(journal) {}

    bool openURL(ui::Application&, const foundation::Url&, const ui::OpenURLOptions& options) override {
        journal_.addOpenURL("linking", options);
        return answer_;
    }
    bool continueUserActivity(ui::Application&, const ui::UserActivity&, ui::RestorationHandler handler) override {
        journal_.addActivity("linking", std::move(handler));
        return answer_;
    }

private:
    bool answer_;
    Journal& journal_;
};

struct Subscriber {
    bool handles;
    bool answer;
};

struct Case {
    const char* what;
    std::vector<Subscriber> subscribers;
    bool linkingAnswer;
    bool answer;
    std::vector<std::string> calls;
};

class LinkForwardingTest : public ::testing::Test {
protected:
    // Registers the case's subscribers ("s0", "s1", ...) and its linking service.
    void arrange(const Case& c) {
        journal_ = {};
        scoped_.clear();
        linking_.reset();
        for (std::size_t i = 0; i < c.subscribers.size(); ++i) {
            scoped_.push_back(std::make_unique<modules::ScopedSubscriber>(std::make_shared<RecordingSubscriber>(
                "s" + std::to_string(i), c.subscribers[i].handles, c.subscribers[i].answer, journal_)));
        }
        linking_.emplace(std::make_shared<RecordingLinking>(c.linkingAnswer, journal_));
    }

    ui::Application application_;
    app::AppDelegate delegate_;
    const foundation::Url url_ = *foundation::Url::parse("marvolen://encode?fps=30");
    const ui::UserActivity activity_{"browsing", foundation::Url::parse("https://marvolen.app/a")};
    Journal journal_;
    std::vector<std::unique_ptr<modules::ScopedSubscriber>> scoped_;
    std::optional<script::ScopedLinkingService> linking_;
};

// Test that open URL asks the fan-out first, every subscriber that handles links even after a true
// answer, and the linking service only when the fan-out answered false, whose answer is then the result.
TEST_F(LinkForwardingTest, OpenURLAsksTheSubscribersFirstAndTheLinkingServiceOnlyIfNoneHandledIt) {
    const Case cases[] = {
        {"one subscriber answers true", {{true, true}}, true, true, {"s0"}},
        {"the first of two answers true", {{true, true}, {true, false}}, false, true, {"s0", "s1"}},
        {"no subscriber handles links, linking false", {{false, true}}, false, false, {"linking"}},
        {"no subscriber handles links, linking true", {{false, true}}, true, true, {"linking"}},
        {"all answer false, linking true", {{true, false}, {true, false}}, true, true, {"s0", "s1", "linking"}},
        {"nobody handles it", {}, false, false, {"linking"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        arrange(c);
        const ui::OpenURLOptions options{{"source", std::string("test")}};
        EXPECT_EQ(delegate_.openURL(application_, url_, &options), c.answer);
        EXPECT_EQ(journal_.asked, c.calls);
        EXPECT_EQ(journal_.optionCounts, std::vector<std::size_t>(c.calls.size(), 1));
    }
}

// Test that continue user activity asks the linking service first and the fan-out always, and answers
// true if either did.
TEST_F(LinkForwardingTest, ContinueUserActivityAsksTheLinkingServiceThenAlwaysTheSubscribers) {
    const Case cases[] = {
        {"linking true, the subscriber false", {{true, false}}, true, true, {"linking", "s0"}},
        {"linking true, no subscriber handles activities", {{false, true}}, true, true, {"linking"}},
        {"linking false, one subscriber true", {{true, false}, {true, true}}, false, true, {"linking", "s0", "s1"}},
        {"neither handles it", {{true, false}}, false, false, {"linking", "s0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        arrange(c);
        EXPECT_EQ(delegate_.continueUserActivity(application_, activity_, [](auto) {}), c.answer);
        EXPECT_EQ(journal_.asked, c.calls);
    }
}

// Test that absent open-URL options reach both receivers as an empty map.
TEST_F(LinkForwardingTest, AbsentOptionsReachBothReceiversAsAnEmptyMap) {
    arrange({"", {{true, false}}, false, false, {}});
    EXPECT_FALSE(delegate_.openURL(application_, url_, nullptr));
    EXPECT_EQ(journal_.asked, (std::vector<std::string>{"s0", "linking"}));
    EXPECT_EQ(journal_.optionCounts, (std::vector<std::size_t>{0, 0}));
}

// Test that what the linking service restores reaches the given handler unchanged: no list as no
// list, a list with the same objects in the same order; and that the delegate never calls it itself.
TEST_F(LinkForwardingTest, TheRestorationHandlerForwardsWhatItIsGivenUnchanged) {
    arrange({"", {}, true, true, {}});
    std::vector<std::optional<ui::RestorableObjects>> given;
    EXPECT_TRUE(delegate_.continueUserActivity(application_, activity_, [&given](std::optional<ui::RestorableObjects> o) {
        given.push_back(std::move(o));
    }));
    EXPECT_TRUE(given.empty());
    ASSERT_EQ(journal_.handlers.size(), 1u);
    const auto a = std::make_shared<foundation::Object>();
    const auto b = std::make_shared<foundation::Object>();
    journal_.handlers[0](std::nullopt);
    journal_.handlers[0](ui::RestorableObjects{b, a});
    ASSERT_EQ(given.size(), 2u);
    EXPECT_EQ(given[0], std::nullopt);
    EXPECT_EQ(given[1], (ui::RestorableObjects{b, a}));
}

} // namespace
