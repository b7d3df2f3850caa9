#pragma once
// A fixed set of threads that run posted work in the order it was posted. Frames load here, never on the
// global queue whose workers the encode jobs hold, so a load never waits for a worker that a job waiting
// on it occupies. post() never runs the work on the caller's thread. The destructor runs what is still
// queued, then joins the threads.

#include "platform/foundation/UniqueFunction.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace marvolen::encoder {

class LoadExecutor {
public:
    explicit LoadExecutor(std::size_t threads);
    ~LoadExecutor();
    LoadExecutor(const LoadExecutor&) = delete;
    LoadExecutor& operator=(const LoadExecutor&) = delete;

    void post(foundation::UniqueFunction<void()> work);
    std::size_t threadCount() const { return threads_.size(); }

    // The process's executor, one thread for each processor the process may use when first asked; it
    // lives for the whole process.
    static LoadExecutor& shared();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<foundation::UniqueFunction<void()>> pending_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace marvolen::encoder
