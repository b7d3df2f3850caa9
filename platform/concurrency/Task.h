#pragma once
// Task<T>: a lazily started coroutine that produces a T. A task runs when it is awaited (co_await task)
// or started with startOnSharedPool(). Errors travel as values (Task<Result<T>>), never as exceptions.

#include "platform/concurrency/SharedPool.h"

#include <atomic>
#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace marvolen::concurrency {

template <class T>
class [[nodiscard]] Task;

namespace detail {

// How an awaited task and its awaiter meet. The awaiter starts the task on its own thread; a task that
// ends before it first suspends lets the awaiter go on directly, without a nested resume, so a loop of
// awaits on tasks that end at once runs in constant stack (a tail call is not guaranteed in every build).
// A task that suspends resumes its awaiter when it ends, on whatever thread it ends on.
enum class AwaitState { Running, AwaiterSuspended, Ended };

struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    template <class Promise>
    void await_suspend(std::coroutine_handle<Promise> h) noexcept {
        // Read before the exchange: once the task is marked ended its awaiter may destroy it.
        const std::coroutine_handle<> continuation = h.promise().continuation;
        if (h.promise().state.exchange(AwaitState::Ended) == AwaitState::AwaiterSuspended) {
            continuation.resume();
        }
    }
    void await_resume() const noexcept {}
};

struct PromiseBase {
    std::coroutine_handle<> continuation;
    std::atomic<AwaitState> state{AwaitState::Running};
    std::suspend_always initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void unhandled_exception() const noexcept { std::terminate(); }
};

// Starts the task for its awaiter; answers whether the awaiter stays suspended.
template <class Promise>
bool startAwaited(std::coroutine_handle<Promise> task, std::coroutine_handle<> awaiter) noexcept {
    task.promise().continuation = awaiter;
    task.resume();
    AwaitState expected = AwaitState::Running;
    return task.promise().state.compare_exchange_strong(expected, AwaitState::AwaiterSuspended);
}

} // namespace detail

template <class T>
class [[nodiscard]] Task {
public:
    struct promise_type : detail::PromiseBase {
        std::optional<T> value;
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        template <class U>
        void return_value(U&& v) { value.emplace(std::forward<U>(v)); }
    };

    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Task() {
        if (handle_) handle_.destroy();
    }

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> continuation) noexcept {
        return detail::startAwaited(handle_, continuation);
    }
    T await_resume() { return std::move(*handle_.promise().value); }

private:
    explicit Task(std::coroutine_handle<promise_type> h) : handle_(h) {}
    std::coroutine_handle<promise_type> handle_;
};

template <>
class [[nodiscard]] Task<void> {
public:
    struct promise_type : detail::PromiseBase {
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        void return_void() const noexcept {}
    };

    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    ~Task() {
        if (handle_) handle_.destroy();
    }

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> continuation) noexcept {
        return detail::startAwaited(handle_, continuation);
    }
    void await_resume() const noexcept {}

private:
    explicit Task(std::coroutine_handle<promise_type> h) : handle_(h) {}
    std::coroutine_handle<promise_type> handle_;
};

namespace detail {

// A coroutine that nobody awaits: it destroys itself when it ends.
struct Detached {
    struct promise_type {
        Detached get_return_object() { return Detached{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        std::suspend_never final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() const noexcept { std::terminate(); }
    };
    std::coroutine_handle<promise_type> handle;
};

template <class T, class OnDone>
Detached runDetached(Task<T> task, OnDone onDone) {
    if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
        onDone();
    } else {
        onDone(co_await std::move(task));
    }
}

} // namespace detail

// Starts the task on a thread of the shared pool and returns at once. When the task ends, onDone is
// called with its value on the thread the task ended on.
template <class T, class OnDone>
void startOnSharedPool(Task<T> task, OnDone onDone) {
    auto detached = detail::runDetached(std::move(task), std::move(onDone));
    postToSharedPool([h = detached.handle] { h.resume(); });
}

} // namespace marvolen::concurrency
