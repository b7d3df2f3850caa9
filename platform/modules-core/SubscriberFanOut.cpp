#include "platform/modules-core/SubscriberFanOut.h"

#include <algorithm>
#include <mutex>

namespace marvolen::modules {
namespace {

struct SubscriberList {
    std::mutex mutex;
    std::vector<std::shared_ptr<AppDelegateSubscriber>> subscribers;
};

// The framework serves one list of subscribers per process.
SubscriberList& subscriberList() {
    static SubscriberList list;
    return list;
}

} // namespace

bool AppDelegateSubscriber::handles(SubscriberEvent) const {
    return false;
}

bool AppDelegateSubscriber::didFinishLaunching(ui::Application&, const ui::LaunchOptions*) {
    return false;
}

bool AppDelegateSubscriber::openURL(ui::Application&, const foundation::Url&, const ui::OpenURLOptions&) {
    return false;
}

bool AppDelegateSubscriber::continueUserActivity(ui::Application&, const ui::UserActivity&, ui::RestorationHandler) {
    return false;
}

void SubscriberFanOut::registerSubscriber(std::shared_ptr<AppDelegateSubscriber> subscriber) {
    if (!subscriber) return;
    SubscriberList& list = subscriberList();
    std::lock_guard lock(list.mutex);
    if (std::find(list.subscribers.begin(), list.subscribers.end(), subscriber) == list.subscribers.end()) {
        list.subscribers.push_back(std::move(subscriber));
    }
}

void SubscriberFanOut::unregisterSubscriber(const AppDelegateSubscriber* subscriber) {
    SubscriberList& list = subscriberList();
    std::lock_guard lock(list.mutex);
    std::erase_if(list.subscribers, [subscriber](const auto& s) { return s.get() == subscriber; });
}

std::vector<std::shared_ptr<AppDelegateSubscriber>> SubscriberFanOut::subscribers() {
    SubscriberList& list = subscriberList();
    std::lock_guard lock(list.mutex);
    return list.subscribers;
}

bool SubscriberFanOut::didFinishLaunching(ui::Application& application, const ui::LaunchOptions* options) {
    for (const auto& subscriber : subscribers()) {
        if (subscriber->handles(SubscriberEvent::launch)) {
            [[maybe_unused]] const bool answer = subscriber->didFinishLaunching(application, options);
        }
    }
    return true;
}

ScopedSubscriber::ScopedSubscriber(std::shared_ptr<AppDelegateSubscriber> subscriber)
    : subscriber_(std::move(subscriber)) {
    SubscriberFanOut::registerSubscriber(subscriber_);
}

ScopedSubscriber::~ScopedSubscriber() {
    SubscriberFanOut::unregisterSubscriber(subscriber_.get());
}

} // namespace marvolen::modules
