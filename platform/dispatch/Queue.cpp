#include "platform/dispatch/Queue.h"

#include "platform/foundation/BlockingQueue.h"
#include "platform/foundation/ThreadSafety.h"

#include <optional>
#include <thread>

namespace marvolen::dispatch {

// One queue for each QoS class.
constexpr std::size_t qosClassCount = static_cast<std::size_t>(QoS::Background) + 1;

class GlobalQueue {
public:
    void submit(foundation::UniqueFunction<void()> work) {
        // An idle worker stays counted as waiting until it takes an item, so ToWaiter means this item has
        // an idle worker of its own; without one, it gets a new worker.
        if (pending_.push(std::move(work)) == Pending::Pushed::ToWaiter) return;
        foundation::MutexLock lock(mutex_);
        if (workers_ < maxWorkers) {
            ++workers_;
            std::thread([this] { runWorker(); }).detach();
        }
    }

    std::size_t workers() {
        foundation::MutexLock lock(mutex_);
        return workers_;
    }

private:
    using Pending = foundation::BlockingQueue<foundation::UniqueFunction<void()>>;

    void runWorker() {
        for (;;) {
            if (std::optional<foundation::UniqueFunction<void()>> work = pending_.popFor(idleTimeout)) {
                (*work)();
                continue;
            }
            // An item pushed after the time-out but before this check is taken here; one pushed after it
            // finds the count lowered and starts a worker.
            foundation::MutexLock lock(mutex_);
            if (pending_.size() == 0) {
                --workers_;
                return;
            }
        }
    }

    Pending pending_;
    foundation::Mutex mutex_;
    std::size_t workers_ MARVOLEN_GUARDED_BY(mutex_) = 0;
};

GlobalQueue& globalQueue(QoS qos) {
    // The queues live for the whole process: detached workers may still be finishing at exit.
    static GlobalQueue* const queues = new GlobalQueue[qosClassCount];
    return queues[static_cast<int>(qos)];
}

void async(GlobalQueue& queue, foundation::UniqueFunction<void()> work) { queue.submit(std::move(work)); }

std::size_t workerCount(GlobalQueue& queue) { return queue.workers(); }

} // namespace marvolen::dispatch
