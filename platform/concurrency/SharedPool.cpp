#include "platform/concurrency/SharedPool.h"

#include "platform/foundation/Machine.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace marvolen::concurrency {
namespace {

// At least two, so that a task never waits behind another on a single thread; at most eight, since
// tasks only orchestrate and the heavy work runs on dispatch workers.
constexpr std::size_t minThreads = 2;
constexpr std::size_t maxThreads = 8;

thread_local bool onSharedPool = false;

class Pool {
public:
    explicit Pool(std::size_t size) : size_(size) {
        for (std::size_t i = 0; i < size; ++i) {
            std::thread([this] { run(); }).detach();
        }
    }

    void post(foundation::UniqueFunction<void()> work) {
        {
            std::lock_guard lock(mutex_);
            pending_.push_back(std::move(work));
        }
        wake_.notify_one();
    }

    std::size_t size() const { return size_; }

private:
    void run() {
        onSharedPool = true;
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return !pending_.empty(); });
            foundation::UniqueFunction<void()> work = std::move(pending_.front());
            pending_.pop_front();
            lock.unlock();
            work();
            work = {};
            lock.lock();
        }
    }

    const std::size_t size_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<foundation::UniqueFunction<void()>> pending_;
};

Pool& pool() {
    // The pool lives for the whole process; its threads are never joined.
    static Pool* const instance = new Pool(std::clamp<std::size_t>(foundation::availableProcessorCount(), minThreads, maxThreads));
    return *instance;
}

} // namespace

void postToSharedPool(foundation::UniqueFunction<void()> work) { pool().post(std::move(work)); }

bool isOnSharedPool() { return onSharedPool; }

std::size_t sharedPoolSize() { return pool().size(); }

} // namespace marvolen::concurrency
