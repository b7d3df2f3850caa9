/*
 * Runs posted work on a fixed set of threads that all pop from one BlockingQueue. The destructor
 * closes the queue, so each thread finishes the items still queued; pop() then returns nothing and
 * the thread ends.
 */
#include "platform/concurrency/ThreadPool.h"

#include <algorithm>

namespace marvolen::concurrency {

ThreadPool::ThreadPool(std::size_t threads, void (*onThreadStart)()) {
    const std::size_t count = std::max<std::size_t>(threads, 1);
    threads_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        threads_.emplace_back([this, onThreadStart] { run(onThreadStart); });
    }
}

ThreadPool::~ThreadPool() {
    pending_.close();
    for (std::thread& thread : threads_) thread.join();
}

// The push result is ignored: once the queue is closed, the item is refused and destroyed unrun.
void ThreadPool::post(foundation::UniqueFunction<void()> work) { (void)pending_.push(std::move(work)); }

void ThreadPool::run(void (*onThreadStart)()) {
    // The hook runs on each thread before that thread takes any work.
    if (onThreadStart) onThreadStart();
    while (std::optional<foundation::UniqueFunction<void()>> work = pending_.pop()) {
        (*work)();
    }
}

} // namespace marvolen::concurrency
