#pragma once
// The queue under every worker loop: producers push, consumer threads pop, waiting while it is empty
// (and producers while it is full, when it has a capacity). Closing it refuses further pushes and wakes
// every waiter; consumers still get what was queued before, then nothing. takeAll() empties it at once,
// for a loop that drops its work on failure or stop: the caller destroys the items outside the lock.
//
// Any thread may call any member. Items are popped in the order they were pushed.

#include "platform/foundation/ThreadSafety.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <limits>
#include <optional>
#include <utility>

namespace marvolen::foundation {

template <class T>
class BlockingQueue {
public:
    static constexpr std::size_t unbounded = std::numeric_limits<std::size_t>::max();

    enum class Pushed {
        Refused,  // the queue is closed: the item was destroyed
        Queued,   // no consumer was waiting for it
        ToWaiter, // a consumer already waiting takes it
    };

    explicit BlockingQueue(std::size_t capacity = unbounded) : capacity_(capacity < 1 ? 1 : capacity) {}
    BlockingQueue(const BlockingQueue&) = delete;
    BlockingQueue& operator=(const BlockingQueue&) = delete;

    // Queues the item, waiting while the queue is full.
    Pushed push(T item) {
        MutexLock lock(mutex_);
        notFull_.wait(lock, [this]() MARVOLEN_REQUIRES(mutex_) { return closed_ || items_.size() < capacity_; });
        if (closed_) {
            lock.unlock();
            return Pushed::Refused; // the item goes here, outside the lock
        }
        items_.push_back(std::move(item));
        // A waiting consumer stays counted until it wakes and takes an item, so each queued item needs a
        // waiter of its own.
        const bool waiterTakesIt = items_.size() <= waitingConsumers_;
        lock.unlock();
        notEmpty_.notifyOne();
        return waiterTakesIt ? Pushed::ToWaiter : Pushed::Queued;
    }

    // The next item, waiting for one; nothing once the queue is closed and empty.
    std::optional<T> pop() {
        MutexLock lock(mutex_);
        ++waitingConsumers_;
        notEmpty_.wait(lock, [this]() MARVOLEN_REQUIRES(mutex_) { return closed_ || !items_.empty(); });
        --waitingConsumers_;
        return takeFrontLocked();
    }

    // As pop(), but gives up after the timeout.
    template <class Rep, class Period>
    std::optional<T> popFor(std::chrono::duration<Rep, Period> timeout) {
        MutexLock lock(mutex_);
        ++waitingConsumers_;
        notEmpty_.waitFor(lock, timeout, [this]() MARVOLEN_REQUIRES(mutex_) { return closed_ || !items_.empty(); });
        --waitingConsumers_;
        return takeFrontLocked();
    }

    // The next item if there is one; never waits.
    std::optional<T> tryPop() {
        MutexLock lock(mutex_);
        return takeFrontLocked();
    }

    void close() {
        {
            MutexLock lock(mutex_);
            closed_ = true;
        }
        notEmpty_.notifyAll();
        notFull_.notifyAll();
    }

    // Everything queued now, in order; the queue is left empty (and open, unless it was closed).
    std::deque<T> takeAll() {
        std::deque<T> taken;
        {
            MutexLock lock(mutex_);
            taken.swap(items_);
        }
        notFull_.notifyAll();
        return taken;
    }

    bool closed() const {
        MutexLock lock(mutex_);
        return closed_;
    }
    std::size_t size() const {
        MutexLock lock(mutex_);
        return items_.size();
    }
    bool full() const {
        MutexLock lock(mutex_);
        return items_.size() >= capacity_;
    }
    std::size_t capacity() const { return capacity_; }
    // Consumers waiting in pop() or popFor() that no item has been queued for yet.
    std::size_t waitingConsumers() const {
        MutexLock lock(mutex_);
        return waitingConsumers_ > items_.size() ? waitingConsumers_ - items_.size() : 0;
    }

private:
    std::optional<T> takeFrontLocked() MARVOLEN_REQUIRES(mutex_) {
        if (items_.empty()) return std::nullopt;
        std::optional<T> item(std::move(items_.front()));
        items_.pop_front();
        notFull_.notifyOne();
        return item;
    }

    const std::size_t capacity_;
    mutable Mutex mutex_;
    ConditionVariable notEmpty_;
    ConditionVariable notFull_;
    std::deque<T> items_ MARVOLEN_GUARDED_BY(mutex_);
    std::size_t waitingConsumers_ MARVOLEN_GUARDED_BY(mutex_) = 0;
    bool closed_ MARVOLEN_GUARDED_BY(mutex_) = false;
};

} // namespace marvolen::foundation
