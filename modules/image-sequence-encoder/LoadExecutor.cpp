/*
 * Runs posted work on a fixed set of threads that share one mutex-guarded deque and a condition
 * variable. post() appends to the deque and wakes one thread; each thread in run() takes the front
 * item, runs it with the lock released, and waits again. The destructor sets stopping_ and wakes
 * every thread; each one empties the deque before it returns, and then all are joined.
 */
#include "modules/image-sequence-encoder/LoadExecutor.h"

#include "platform/foundation/Machine.h"

#include <algorithm>

namespace marvolen::encoder {

LoadExecutor::LoadExecutor(std::size_t threads) {
    // A count of zero becomes one, so posted work always has a thread to run it.
    threads_.reserve(std::max<std::size_t>(threads, 1));
    for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i) {
        // The threads start running at once, so the mutex, condition variable and deque they use
        // are declared before threads_ and already exist by now.
        threads_.emplace_back([this] { run(); });
    }
}

LoadExecutor::~LoadExecutor() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void LoadExecutor::post(foundation::UniqueFunction<void()> work) {
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(work));
    }
    wake_.notify_one();
}

LoadExecutor& LoadExecutor::shared() {
    // Never destroyed: its threads wait for work until the process ends.
    static LoadExecutor* const instance = new LoadExecutor(foundation::availableProcessorCount());
    return *instance;
}

void LoadExecutor::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        // This is reached with stopping_ set only once the deque is empty, so work still queued
        // when the destructor starts is run, not dropped.
        if (pending_.empty()) return;
        foundation::UniqueFunction<void()> work = std::move(pending_.front());
        pending_.pop_front();
        lock.unlock();
        work();
        // Destroying the finished work before the lock is retaken means whatever its captures
        // release never runs under this executor's mutex.
        work = {};
        lock.lock();
    }
}

} // namespace marvolen::encoder
