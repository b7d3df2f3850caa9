#include "platform/concurrency/CompletionHandle.h"
#include "platform/concurrency/SharedPool.h"
#include "platform/concurrency/Task.h"
#include "tests/platform/concurrency/TaskTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace marvolen::concurrency;
using marvolen::foundation::Error;
using marvolen::foundation::Result;
using marvolen::tests::generousDeadline;
using marvolen::tests::runAndWait;
using marvolen::tests::runHere;

struct Awaited {
    Result<std::string> result;
    std::thread::id before;
    std::thread::id after;
    bool afterOnPool;
};

Task<Awaited> awaitAndReport(CompletionHandle<std::string> handle) {
    const std::thread::id before = std::this_thread::get_id();
    Result<std::string> result = co_await handle;
    co_return Awaited{std::move(result), before, std::this_thread::get_id(), isOnSharedPool()};
}

// Test that a completion that comes before the await is held, and the await then returns at once on
// the awaiting thread.
TEST(CompletionHandleTest, CompletedBeforeTheAwait) {
    CompletionHandle<std::string> handle;
    EXPECT_FALSE(handle.isSettled());
    EXPECT_TRUE(handle.complete("out.mp4"));
    EXPECT_TRUE(handle.isSettled());

    auto settled = std::make_shared<std::promise<Awaited>>();
    auto future = settled->get_future();
    runHere(awaitAndReport(handle), settled);
    ASSERT_EQ(future.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    const Awaited awaited = future.get();
    ASSERT_TRUE(awaited.result.ok());
    EXPECT_EQ(awaited.result.value(), "out.mp4");
    EXPECT_EQ(awaited.before, std::this_thread::get_id());
    EXPECT_EQ(awaited.after, std::this_thread::get_id());
}

// Test that an await suspends until the completion, and resumes on the shared pool, not on the thread
// that completed it.
TEST(CompletionHandleTest, CompletedAfterTheAwaitResumesOnThePool) {
    CompletionHandle<std::string> handle;
    auto settled = std::make_shared<std::promise<Awaited>>();
    auto future = settled->get_future();
    runHere(awaitAndReport(handle), settled);
    EXPECT_EQ(future.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "the await did not suspend";

    std::thread::id completer;
    bool accepted = false;
    std::thread([&] {
        completer = std::this_thread::get_id();
        accepted = handle.complete("late");
    }).join();
    EXPECT_TRUE(accepted);

    ASSERT_EQ(future.wait_for(generousDeadline), std::future_status::ready);
    const Awaited awaited = future.get();
    ASSERT_TRUE(awaited.result.ok());
    EXPECT_EQ(awaited.result.value(), "late");
    EXPECT_EQ(awaited.before, std::this_thread::get_id());
    EXPECT_TRUE(awaited.afterOnPool);
    EXPECT_NE(awaited.after, completer);
}

// Test that only the first settlement counts: later ones answer false and change nothing.
TEST(CompletionHandleTest, SettlesOnce) {
    CompletionHandle<std::string> completed;
    EXPECT_TRUE(completed.complete("first"));
    EXPECT_FALSE(completed.complete("second"));
    EXPECT_FALSE(completed.fail(Error::withDescription("D", 1, "late failure")));
    const auto first = runAndWait(awaitAndReport(completed));
    ASSERT_TRUE(first && first->result.ok());
    EXPECT_EQ(first->result.value(), "first");

    CompletionHandle<std::string> failed;
    const Error error = Error::withDescription("D", 2, "failed first");
    EXPECT_TRUE(failed.fail(error));
    EXPECT_FALSE(failed.complete("too late"));
    const auto second = runAndWait(awaitAndReport(failed));
    ASSERT_TRUE(second);
    ASSERT_FALSE(second->result.ok());
    EXPECT_EQ(second->result.error(), error);
}

// Test that fail() hands the awaiting task the error unchanged, every user-info entry included, and that
// copies of a handle share one state.
TEST(CompletionHandleTest, FailCarriesTheErrorUnchanged) {
    const Error error("AssetWriterErrorDomain", -11800,
                      {{"NSLocalizedDescriptionKey", "The operation could not be completed"}, {"FilePath", "/tmp/a b%.mp4"}});
    CompletionHandle<std::string> handle;
    auto settled = std::make_shared<std::promise<Awaited>>();
    auto future = settled->get_future();
    runHere(awaitAndReport(handle), settled);

    CompletionHandle<std::string> copy = handle;
    EXPECT_TRUE(copy.fail(error));
    EXPECT_TRUE(handle.isSettled());
    ASSERT_EQ(future.wait_for(generousDeadline), std::future_status::ready);
    const Awaited awaited = future.get();
    ASSERT_FALSE(awaited.result.ok());
    EXPECT_EQ(awaited.result.error(), error);
}

Task<int> awaitNumber(CompletionHandle<int> handle, std::atomic<int>& arrived) {
    ++arrived;
    Result<int> result = co_await handle;
    co_return result.ok() ? result.value() : -1;
}

// Test that many tasks awaiting at once hold no thread while they wait (more of them reach their await
// than the pool has threads) and each gets its own value, whether it came before or after the await.
TEST(CompletionHandleTest, ManyConcurrentAwaits) {
    constexpr int awaits = 200;
    constexpr int completers = 4;
    std::vector<CompletionHandle<int>> handles(awaits);
    for (int i = 0; i < awaits; i += 2) ASSERT_TRUE(handles[i].complete(i * 3));

    std::atomic<int> arrived = 0;
    std::atomic<int> ended = 0;
    std::vector<std::atomic<int>> values(awaits);
    for (int i = 0; i < awaits; ++i) {
        startOnSharedPool(awaitNumber(handles[i], arrived), [&values, &ended, i](int value) {
            values[i] = value;
            ++ended;
        });
    }

    const auto deadline = std::chrono::steady_clock::now() + generousDeadline;
    while (arrived < awaits && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(arrived.load(), awaits) << "awaiting tasks held their threads";

    std::vector<std::thread> threads;
    for (int c = 0; c < completers; ++c) {
        threads.emplace_back([&handles, c] {
            for (int i = awaits - 1 - 2 * c; i >= 0; i -= 2 * completers) handles[i].complete(i * 3);
        });
    }
    for (auto& t : threads) t.join();

    while (ended < awaits && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(ended.load(), awaits);
    for (int i = 0; i < awaits; ++i) EXPECT_EQ(values[i].load(), i * 3) << "await " << i;
}

} // namespace
