#pragma once
// A fixed set of threads that run posted work in the order it was posted, each item on whichever thread
// is free. post() never runs the work on the caller's thread. The destructor runs what is still queued,
// then joins the threads; work posted once it has begun (by queued work, say) is dropped unrun. A pool
// meant to live for the whole process is simply never destroyed.

#include "platform/foundation/BlockingQueue.h"
#include "platform/foundation/UniqueFunction.h"

#include <cstddef>
#include <thread>
#include <vector>

namespace marvolen::concurrency {

class ThreadPool {
public:
    // At least one thread. onThreadStart, when given, runs first on each thread (to mark it, say).
    explicit ThreadPool(std::size_t threads, void (*onThreadStart)() = nullptr);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    void post(foundation::UniqueFunction<void()> work);
    std::size_t threadCount() const { return threads_.size(); }

private:
    void run(void (*onThreadStart)());

    foundation::BlockingQueue<foundation::UniqueFunction<void()>> pending_;
    std::vector<std::thread> threads_;
};

} // namespace marvolen::concurrency
