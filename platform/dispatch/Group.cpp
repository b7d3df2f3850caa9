#include "platform/dispatch/Group.h"

#include <cassert>

namespace marvolen::dispatch {

void Group::enter() {
    std::lock_guard lock(mutex_);
    ++outstanding_;
}

void Group::leave() {
    std::lock_guard lock(mutex_);
    assert(outstanding_ > 0);
    if (--outstanding_ == 0) {
        done_.notify_all();
    }
}

void Group::wait() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return outstanding_ == 0; });
}

} // namespace marvolen::dispatch
