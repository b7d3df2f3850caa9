/*
 * The shared reference lives until after unregistering by raw pointer, so the subscriber outlives
 * its registration.
 */
#include "tests/support/ScopedSubscriber.h"

namespace marvolen::modules {

ScopedSubscriber::ScopedSubscriber(std::shared_ptr<AppDelegateSubscriber> subscriber)
    : subscriber_(std::move(subscriber)) {
    SubscriberFanOut::registerSubscriber(subscriber_);
}

ScopedSubscriber::~ScopedSubscriber() {
    SubscriberFanOut::unregisterSubscriber(subscriber_.get());
}

} // namespace marvolen::modules
