#include "platform/concurrency/SharedPool.h"
#include "platform/concurrency/Task.h"
#include "platform/foundation/Result.h"
#include "tests/platform/concurrency/TaskTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace marvolen::concurrency;
using marvolen::tests::generousDeadline;
using marvolen::tests::runAndWait;
using marvolen::foundation::Error;
using marvolen::foundation::Result;

Task<int> leaf(int value) { co_return value * 2; }

Task<void> bump(std::atomic<int>& counter) {
    ++counter;
    co_return;
}

Task<std::string> chain(std::atomic<int>& counter) {
    const int a = co_await leaf(10);
    co_await bump(counter);
    const int b = co_await leaf(a);
    co_return "value " + std::to_string(b);
}

// Test that a task awaiting other tasks, with and without values, gets their results in order.
TEST(TaskTest, ChainOfAwaitedTasks) {
    std::atomic<int> counter = 0;
    EXPECT_EQ(runAndWait(chain(counter)), "value 40");
    EXPECT_EQ(counter.load(), 1);
}

Task<int> depth(int n) {
    if (n == 0) co_return 0;
    co_return 1 + co_await depth(n - 1);
}

// Test that a deep chain of awaits unwinds to the right value.
TEST(TaskTest, DeepChain) {
    constexpr int levels = 1000;
    EXPECT_EQ(runAndWait(depth(levels)), levels);
}

Task<int> parity(int i) { co_return i & 1; }

Task<long> sumOfParities(int count) {
    long sum = 0;
    for (int i = 0; i < count; ++i) sum += co_await parity(i);
    co_return sum;
}

// Test that a long loop of awaits on tasks that end at once does not grow the stack with each await
// (it overflowed the pool thread's stack in unoptimised builds when every await nested a resume).
TEST(TaskTest, LongLoopOfAwaitsRunsInConstantStack) {
    constexpr int awaits = 1'000'000;
    EXPECT_EQ(runAndWait(sumOfParities(awaits)), awaits / 2);
}

Task<Result<std::unique_ptr<int>>> makeOwned(bool succeed) {
    if (!succeed) co_return Error::withDescription("D", 4, "refused");
    co_return std::make_unique<int>(7);
}

Task<Result<int>> readOwned(bool succeed) {
    Result<std::unique_ptr<int>> owned = co_await makeOwned(succeed);
    if (!owned) co_return std::move(owned).takeError();
    co_return **owned;
}

// Test that results travel through a chain as values: a move-only value, or the error unchanged.
TEST(TaskTest, ResultsTravelAsValues) {
    const auto good = runAndWait(readOwned(true));
    ASSERT_TRUE(good && good->ok());
    EXPECT_EQ(good->value(), 7);

    const auto bad = runAndWait(readOwned(false));
    ASSERT_TRUE(bad);
    ASSERT_FALSE(bad->ok());
    EXPECT_EQ(bad->error(), Error::withDescription("D", 4, "refused"));
}

struct Where {
    bool onPool;
    std::thread::id thread;
};

Task<Where> where() { co_return Where{isOnSharedPool(), std::this_thread::get_id()}; }

// Test that a started task runs on the shared pool, not the caller's thread, and that onDone is called
// on the thread the task ended on.
TEST(TaskTest, StartOnSharedPoolRunsOnThePool) {
    EXPECT_FALSE(isOnSharedPool());
    const std::thread::id caller = std::this_thread::get_id();

    auto done = std::make_shared<std::promise<std::pair<Where, Where>>>();
    auto result = done->get_future();
    startOnSharedPool(where(), [done](Where inTask) {
        done->set_value({inTask, Where{isOnSharedPool(), std::this_thread::get_id()}});
    });
    ASSERT_EQ(result.wait_for(generousDeadline), std::future_status::ready);
    const auto [inTask, inDone] = result.get();
    EXPECT_TRUE(inTask.onPool);
    EXPECT_NE(inTask.thread, caller);
    EXPECT_TRUE(inDone.onPool);
    EXPECT_EQ(inDone.thread, inTask.thread);
}

// Test that the pool has at least two threads and that many tasks spread over more than one of them.
TEST(TaskTest, PoolHasSeveralThreads) {
    EXPECT_GE(sharedPoolSize(), 2u);

    constexpr int tasks = 64;
    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::atomic<int> ended = 0;
    for (int i = 0; i < tasks; ++i) {
        startOnSharedPool(where(), [&](Where w) {
            {
                std::lock_guard lock(mutex);
                threads.insert(w.thread);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++ended;
        });
    }
    const auto deadline = std::chrono::steady_clock::now() + generousDeadline;
    while (ended < tasks && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(ended.load(), tasks);
    std::lock_guard lock(mutex);
    EXPECT_GE(threads.size(), 2u);
    EXPECT_LE(threads.size(), sharedPoolSize());
}

Task<int> recordRun(bool& ran, std::shared_ptr<int> owned) {
    ran = true;
    co_return *owned;
}

// Test that a task is lazy: destroyed unstarted, its body never runs and what it holds is released.
TEST(TaskTest, UnstartedTaskNeverRunsAndReleasesItsFrame) {
    bool ran = false;
    auto owned = std::make_shared<int>(3);
    std::weak_ptr<int> watch = owned;
    {
        Task<int> task = recordRun(ran, std::move(owned));
        EXPECT_FALSE(watch.expired());
    }
    EXPECT_FALSE(ran);
    EXPECT_TRUE(watch.expired());
}

} // namespace
