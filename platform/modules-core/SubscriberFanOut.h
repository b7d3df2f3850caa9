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
};

// Registers a subscriber for its lifetime (tests).
class ScopedSubscriber {
public:
    explicit ScopedSubscriber(std::shared_ptr<AppDelegateSubscriber> subscriber);
    ~ScopedSubscriber();
    ScopedSubscriber(const ScopedSubscriber&) = delete;
    ScopedSubscriber& operator=(const ScopedSubscriber&) = delete;

private:
    std::shared_ptr<AppDelegateSubscriber> subscriber_;
};

} // namespace marvolen::modules
