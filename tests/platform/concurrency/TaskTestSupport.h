#pragma once
// Helpers for driving tasks from a test's thread.

#include "platform/concurrency/Task.h"

#include <gtest/gtest.h>

#include <chrono>
#include <coroutine>
#include <exception>
#include <future>
#include <memory>
#include <optional>

namespace marvolen::tests {

// Far longer than anything here should take; reaching it means the behaviour under test is broken.
inline constexpr std::chrono::seconds generousDeadline{10};

// Starts the task on the shared pool and blocks until it ends; nothing when the deadline passes first.
template <class T>
std::optional<T> runAndWait(concurrency::Task<T> task) {
    auto settled = std::make_shared<std::promise<T>>();
    std::future<T> result = settled->get_future();
    concurrency::startOnSharedPool(std::move(task), [settled](T value) { settled->set_value(std::move(value)); });
    if (result.wait_for(generousDeadline) != std::future_status::ready) {
        ADD_FAILURE() << "the task did not end in time";
        return std::nullopt;
    }
    return result.get();
}

// A coroutine that starts at once on the calling thread and destroys itself when it ends: lets a test
// run a task on its own thread up to the task's first suspension.
struct Eager {
    struct promise_type {
        Eager get_return_object() const noexcept { return {}; }
        std::suspend_never initial_suspend() const noexcept { return {}; }
        std::suspend_never final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() const noexcept { std::terminate(); }
    };
};

template <class T>
Eager runHere(concurrency::Task<T> task, std::shared_ptr<std::promise<T>> settled) {
    settled->set_value(co_await std::move(task));
}

} // namespace marvolen::tests
