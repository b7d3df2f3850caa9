#pragma once
// A dispatch group: a counter of outstanding work. enter() adds one, leave() takes one away, wait()
// blocks until the counter is zero. Every enter must be matched by exactly one leave.

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace marvolen::dispatch {

class Group {
public:
    void enter();
    void leave();
    void wait();

private:
    std::mutex mutex_;
    std::condition_variable done_;
    std::size_t outstanding_ = 0;
};

} // namespace marvolen::dispatch
