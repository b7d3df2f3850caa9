#pragma once
// CompletionHandle<T>: the one-shot completion of an asynchronous request. Copies share one state.
// The first complete() or fail() settles it; later ones are ignored and answer false. A coroutine that
// co_awaits the handle suspends without holding a thread and is resumed on the shared pool once the
// handle is settled; a settlement that comes before the await is held, and the await then returns at once.

#include "platform/concurrency/SharedPool.h"
#include "platform/foundation/Check.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/ThreadSafety.h"

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace marvolen::concurrency {

template <class T>
class CompletionHandle {
    struct State {
        mutable foundation::Mutex mutex;
        std::optional<foundation::Result<T>> result MARVOLEN_GUARDED_BY(mutex);
        std::coroutine_handle<> waiter MARVOLEN_GUARDED_BY(mutex);
        bool settled MARVOLEN_GUARDED_BY(mutex) = false;
    };

public:
    CompletionHandle() : state_(std::make_shared<State>()) {}

    bool complete(T value) { return settle(foundation::Result<T>(std::move(value))); }
    bool fail(foundation::Error error) { return settle(foundation::Result<T>(std::move(error))); }

    bool isSettled() const {
        foundation::MutexLock lock(state_->mutex);
        return state_->settled;
    }

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const {
            foundation::MutexLock lock(state->mutex);
            return state->result.has_value();
        }
        bool await_suspend(std::coroutine_handle<> waiter) {
            foundation::MutexLock lock(state->mutex);
            if (state->result) return false;
            MARVOLEN_CHECK_MSG(!state->waiter, "a completion handle has one awaiter");
            state->waiter = waiter;
            return true;
        }
        foundation::Result<T> await_resume() {
            foundation::MutexLock lock(state->mutex);
            return std::move(*state->result);
        }
    };
    Awaiter operator co_await() const { return Awaiter{state_}; }

private:
    bool settle(foundation::Result<T> result) {
        std::coroutine_handle<> waiter;
        {
            foundation::MutexLock lock(state_->mutex);
            if (state_->settled) return false;
            state_->settled = true;
            state_->result.emplace(std::move(result));
            waiter = std::exchange(state_->waiter, {});
        }
        if (waiter) {
            postToSharedPool([waiter] { waiter.resume(); });
        }
        return true;
    }

    std::shared_ptr<State> state_;
};

} // namespace marvolen::concurrency
