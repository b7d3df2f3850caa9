#include "platform/dispatch/Queue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace marvolen::dispatch {

// One queue for each QoS class.
constexpr std::size_t qosClassCount = static_cast<std::size_t>(QoS::Background) + 1;

class GlobalQueue {
public:
    void submit(foundation::UniqueFunction<void()> work) {
        std::unique_lock lock(mutex_);
        pending_.push_back(std::move(work));
        // An idle worker stays counted until it wakes and takes an item, so each pending item needs an
        // idle worker of its own; without one, this item gets a new worker.
        if (pending_.size() <= idle_) {
            wake_.notify_one();
        } else if (workers_ < maxWorkers) {
            ++workers_;
            std::thread([this] { runWorker(); }).detach();
        }
    }

    std::size_t workers() {
        std::lock_guard lock(mutex_);
        return workers_;
    }

private:
    void runWorker() {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (pending_.empty()) {
                ++idle_;
                const bool woke = wake_.wait_for(lock, idleTimeout, [this] { return !pending_.empty(); });
                --idle_;
                if (!woke) {
                    --workers_;
                    return;
                }
            }
            foundation::UniqueFunction<void()> work = std::move(pending_.front());
            pending_.pop_front();
            lock.unlock();
            work();
            work = {};
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<foundation::UniqueFunction<void()>> pending_;
    std::size_t workers_ = 0;
    std::size_t idle_ = 0;
};

GlobalQueue& globalQueue(QoS qos) {
    // The queues live for the whole process: detached workers may still be finishing at exit.
    static GlobalQueue* const queues = new GlobalQueue[qosClassCount];
    return queues[static_cast<int>(qos)];
}

void async(GlobalQueue& queue, foundation::UniqueFunction<void()> work) { queue.submit(std::move(work)); }

std::size_t workerCount(GlobalQueue& queue) { return queue.workers(); }

} // namespace marvolen::dispatch
