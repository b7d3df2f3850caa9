#pragma once
// Registers an application-delegate subscriber with the fan-out for its lifetime.

#include "platform/modules-core/SubscriberFanOut.h"

#include <memory>

namespace marvolen::modules {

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
