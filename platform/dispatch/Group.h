#pragma once
// A dispatch group: a counter of outstanding work. enter() adds one, leave() takes one away, wait()
// blocks until the counter is zero. Every enter must be matched by exactly one leave.

#include "platform/foundation/ThreadSafety.h"

#include <cstddef>

namespace marvolen::dispatch {

class Group {
public:
    void enter();
    void leave();
    void wait();

private:
    foundation::Mutex mutex_;
    foundation::ConditionVariable done_;
    std::size_t outstanding_ MARVOLEN_GUARDED_BY(mutex_) = 0;
};

} // namespace marvolen::dispatch
