/*
 * Keeps one process-wide list of application-delegate subscribers behind a mutex and fans the
 * application's events out to them. Registering and unregistering lock the list. Each event first
 * copies the list through subscribers() and then calls the subscribers from that copy with no lock
 * held, so a subscriber may register or unregister while it runs, and that change only affects
 * later events. Activity continuation gives each asked subscriber its own handler, bound to its
 * place in a shared RestorationGathering, which merges the replies and calls the caller's handler
 * once all have replied.
 */
#include "platform/modules-core/SubscriberFanOut.h"

#include "platform/foundation/ThreadSafety.h"

#include <algorithm>
#include <optional>

namespace marvolen::modules {
namespace {

struct SubscriberList {
    foundation::Mutex mutex;
    std::vector<std::shared_ptr<AppDelegateSubscriber>> subscribers MARVOLEN_GUARDED_BY(mutex);
};

// The framework serves one list of subscribers per process.
SubscriberList& subscriberList() {
    // A function-local static is built on first use, and C++ makes that construction thread-safe,
    // so registration from any thread at load time always finds a constructed list.
    static SubscriberList list;
    return list;
}

} // namespace

void SubscriberFanOut::registerSubscriber(std::shared_ptr<AppDelegateSubscriber> subscriber) {
    // A null subscriber is dropped rather than stored, so the event loops never call through a
    // null pointer.
    if (!subscriber) return;
    SubscriberList& list = subscriberList();
    foundation::MutexLock lock(list.mutex);
    // Duplicates are found by pointer identity, so an object registered twice keeps its first
    // place.
    if (std::find(list.subscribers.begin(), list.subscribers.end(), subscriber) == list.subscribers.end()) {
        list.subscribers.push_back(std::move(subscriber));
    }
}

void SubscriberFanOut::unregisterSubscriber(const AppDelegateSubscriber* subscriber) {
    SubscriberList& list = subscriberList();
    foundation::MutexLock lock(list.mutex);
    // Matches by address, so the caller needs no shared_ptr; an address that was never registered
    // removes nothing.
    std::erase_if(list.subscribers, [subscriber](const auto& s) { return s.get() == subscriber; });
}

std::vector<std::shared_ptr<AppDelegateSubscriber>> SubscriberFanOut::subscribers() {
    SubscriberList& list = subscriberList();
    foundation::MutexLock lock(list.mutex);
    // Returns a copy whose shared pointers keep each subscriber alive for the whole event, even if
    // it is unregistered meanwhile.
    return list.subscribers;
}

bool SubscriberFanOut::didFinishLaunching(ui::Application& application, const ui::LaunchOptions* options) {
    for (const auto& subscriber : subscribers()) {
        if (subscriber->handles(SubscriberEvent::Launch)) {
            [[maybe_unused]] const bool answer = subscriber->didFinishLaunching(application, options);
        }
    }
    return true;
}

bool SubscriberFanOut::openURL(ui::Application& application, const foundation::Url& url,
                               const ui::OpenURLOptions& options) {
    bool handled = false;
    for (const auto& subscriber : subscribers()) {
        // The call comes before || so every handling subscriber is asked even after one returned
        // true; answers false, true, false give true.
        if (subscriber->handles(SubscriberEvent::OpenURL)) handled = subscriber->openURL(application, url, options) || handled;
    }
    return handled;
}

namespace {

// The restorable objects of one continued activity, gathered from the subscribers that were asked.
class RestorationGathering {
public:
    RestorationGathering(std::size_t asked, ui::RestorationHandler handler)
        : replies_(asked), handler_(std::move(handler)) {}

    // The reply of the subscriber at that place; the given handler is called after the last one.
    void reply(std::size_t place, std::optional<ui::RestorableObjects> objects) {
        std::optional<ui::RestorableObjects> gathered;
        {
            foundation::MutexLock lock(mutex_);
            Reply& slot = replies_[place];
            // A second call of the same handler is ignored, so it can neither count twice nor
            // replace the objects it first gave.
            if (slot.replied) return;
            slot.replied = true;
            slot.objects = std::move(objects);
            // Only the reply that brings the count up to the number asked goes on to merge; with
            // three asked, that is whichever third distinct place replies.
            if (++repliedCount_ < replies_.size()) return;
            // gathered stays empty unless some subscriber gave a list, so the caller gets no list,
            // rather than an empty one, when none did.
            for (Reply& r : replies_) {
                if (!r.objects) continue;
                if (!gathered) gathered.emplace();
                gathered->insert(gathered->end(), r.objects->begin(), r.objects->end());
            }
        }
        // Called after the lock is released, so the handler's code never runs under the
        // gathering's mutex; an empty handler is skipped.
        if (handler_) handler_(std::move(gathered));
    }

private:
    struct Reply {
        bool replied = false;
        std::optional<ui::RestorableObjects> objects;
    };
    foundation::Mutex mutex_;
    std::vector<Reply> replies_ MARVOLEN_GUARDED_BY(mutex_);
    std::size_t repliedCount_ MARVOLEN_GUARDED_BY(mutex_) = 0;
    // Called once, outside the lock, by the reply that completes the gathering.
    ui::RestorationHandler handler_;
};

} // namespace

bool SubscriberFanOut::continueUserActivity(ui::Application& application, const ui::UserActivity& activity,
                                            ui::RestorationHandler restorationHandler) {
    std::vector<std::shared_ptr<AppDelegateSubscriber>> asked;
    // Moving out of the elements is harmless because they belong to the snapshot, not to the
    // registered list.
    for (auto& subscriber : subscribers()) {
        if (subscriber->handles(SubscriberEvent::ContinueUserActivity)) asked.push_back(std::move(subscriber));
    }
    if (asked.empty()) return false;
    // Shared so that the gathering outlives this call: each subscriber's handler holds a
    // reference, and replies may arrive later from any thread.
    auto gathering = std::make_shared<RestorationGathering>(asked.size(), std::move(restorationHandler));
    bool handled = false;
    for (std::size_t place = 0; place < asked.size(); ++place) {
        ui::RestorationHandler own = [gathering, place](std::optional<ui::RestorableObjects> objects) {
            gathering->reply(place, std::move(objects));
        };
        // A subscriber may call its handler before returning; this works because every slot exists
        // from construction.
        handled = asked[place]->continueUserActivity(application, activity, std::move(own)) || handled;
    }
    return handled;
}

} // namespace marvolen::modules
