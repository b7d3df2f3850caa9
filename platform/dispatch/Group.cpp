/*
 * Counts outstanding work under a mutex. leave() wakes every waiter when the count reaches zero,
 * and wait() returns at once if it is already zero.
 */
#include "platform/dispatch/Group.h"

#include "platform/foundation/Check.h"

namespace marvolen::dispatch {

void Group::enter() {
    foundation::MutexLock lock(mutex_);
    ++outstanding_;
}

void Group::leave() {
    foundation::MutexLock lock(mutex_);
    // A leave with no matching enter fails this check instead of wrapping the unsigned count.
    MARVOLEN_CHECK_MSG(outstanding_ > 0, "a group was left more often than entered");
    if (--outstanding_ == 0) {
        done_.notifyAll();
    }
}

void Group::wait() {
    foundation::MutexLock lock(mutex_);
    done_.wait(lock, [this]() MARVOLEN_REQUIRES(mutex_) { return outstanding_ == 0; });
}

} // namespace marvolen::dispatch
