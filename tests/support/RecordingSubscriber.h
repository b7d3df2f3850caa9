#pragma once
// A test subscriber of the application delegate: handles links and activities or not, answers as told,
// and records each call — its name, the options it was given (their address and their count) and the
// restoration handler — in a record that other recording receivers may share.

#include "platform/modules-core/AppDelegateSubscriber.h"

#include <cstddef>
#include <string>
#include <vector>

namespace marvolen::testing {

struct CallRecord {
    std::vector<std::string> asked;
    std::vector<const ui::OpenURLOptions*> options;
    std::vector<std::size_t> optionCounts;
    std::vector<ui::RestorationHandler> handlers;

    void addOpenURL(std::string who, const ui::OpenURLOptions& given) {
        asked.push_back(std::move(who));
        options.push_back(&given);
        optionCounts.push_back(given.size());
    }
    void addActivity(std::string who, ui::RestorationHandler handler) {
        asked.push_back(std::move(who));
        handlers.push_back(std::move(handler));
    }
};

class RecordingSubscriber : public modules::AppDelegateSubscriber {
public:
    RecordingSubscriber(std::string name, bool handlesEvents, bool answer, CallRecord& record)
        : name_(std::move(name)), handles_(handlesEvents), answer_(answer), record_(record) {}

    bool handles(modules::SubscriberEvent event) const override {
        return handles_ && event != modules::SubscriberEvent::Launch;
    }
    bool openURL(ui::Application&, const foundation::Url&, const ui::OpenURLOptions& options) override {
        record_.addOpenURL(name_, options);
        return answer_;
    }
    bool continueUserActivity(ui::Application&, const ui::UserActivity&, ui::RestorationHandler handler) override {
        record_.addActivity(name_, std::move(handler));
        return answer_;
    }

private:
    std::string name_;
    bool handles_;
    bool answer_;
    CallRecord& record_;
};

} // namespace marvolen::testing
