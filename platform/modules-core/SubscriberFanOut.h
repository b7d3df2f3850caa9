#pragma once
// The registered application-delegate subscribers, one list per process, and the fan-out that offers
// them the application's events in list order.
//
// Registration may happen from any thread (the framework registers at load); the events are delivered
// on the main thread, to a snapshot of the list taken when the event starts, without holding a lock
// while a subscriber runs.

#include "platform/modules-core/AppDelegateSubscriber.h"

#include <memory>
#include <vector>

namespace marvolen::modules {

class SubscriberFanOut {
public:
    // Appends a subscriber; the same object twice is kept once.
    static void registerSubscriber(std::shared_ptr<AppDelegateSubscriber> subscriber);
    static void unregisterSubscriber(const AppDelegateSubscriber* subscriber);
    static std::vector<std::shared_ptr<AppDelegateSubscriber>> subscribers();

    // Offers the launch, with the options as given (null for none), to every subscriber that handles
    // launch; their answers are not used and the fan-out answers true.
    static bool didFinishLaunching(ui::Application& application, const ui::LaunchOptions* options);

    // Asks every subscriber that handles links once, in list order, even after one answered true; the
    // answer is the OR of theirs, false when none handles links.
    static bool openURL(ui::Application& application, const foundation::Url& url, const ui::OpenURLOptions& options);

    // Asks every subscriber that handles activities once, in list order, even after one answered true,
    // each with a restoration handler of the fan-out's own; the answer is the OR of theirs, false when
    // none handles activities. Once every asked subscriber has called its handler (from any thread;
    // a second call of the same handler does not count), the given handler is called a single time
    // with all their restorable objects, in list order; with no list at all when none of them gave
    // one. It is never called when no subscriber was asked, or while one has not called its handler.
    static bool continueUserActivity(ui::Application& application, const ui::UserActivity& activity,
                                     ui::RestorationHandler restorationHandler);
};

} // namespace marvolen::modules
