#include "platform/concurrency/ThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace marvolen::concurrency;
using namespace std::chrono_literals;

namespace {

thread_local bool marked = false;
void markThread() { marked = true; }

// Test that a pool of one thread runs its work in posting order, never on the poster's thread, and
// that a pool asked for no threads still has one.
TEST(ThreadPoolTest, RunsWorkInOrderOffTheCallersThread) {
    std::vector<int> order;
    std::thread::id ranOn;
    {
        ThreadPool pool(0);
        EXPECT_EQ(pool.threadCount(), 1u);
        for (int i = 0; i < 100; ++i) pool.post([&order, i] { order.push_back(i); });
        pool.post([&ranOn] { ranOn = std::this_thread::get_id(); });
    }
    std::vector<int> expected(100);
    for (int i = 0; i < 100; ++i) expected[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(order, expected);
    EXPECT_NE(ranOn, std::this_thread::get_id());
}

// Test that every thread runs onThreadStart before any work, and that work runs on several threads at
// once: each item waits until all the pool's threads hold one.
TEST(ThreadPoolTest, MarksEachThreadAndRunsWorkSideBySide) {
    constexpr std::size_t threads = 4;
    std::mutex mutex;
    std::set<std::thread::id> seen;
    std::atomic<std::size_t> arrived{0};
    std::atomic<int> unmarked{0};
    std::atomic<int> sawAll{0};
    {
        ThreadPool pool(threads, &markThread);
        for (std::size_t i = 0; i < threads; ++i) {
            pool.post([&] {
                if (!marked) ++unmarked;
                {
                    std::lock_guard lock(mutex);
                    seen.insert(std::this_thread::get_id());
                }
                ++arrived;
                const auto deadline = std::chrono::steady_clock::now() + 10s;
                while (arrived < threads && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
                if (arrived >= threads) ++sawAll;
            });
        }
    }
    EXPECT_EQ(unmarked, 0);
    EXPECT_EQ(seen.size(), threads);
    EXPECT_EQ(sawAll, static_cast<int>(threads));
    EXPECT_FALSE(marked) << "onThreadStart ran on the thread that made the pool";
}

// Test that the destructor runs the work still queued behind busy threads before it returns.
TEST(ThreadPoolTest, DestructorRunsWhatIsQueued) {
    std::atomic<int> ran{0};
    std::promise<void> release;
    {
        ThreadPool pool(2);
        std::shared_future<void> released = release.get_future().share();
        for (int i = 0; i < 2; ++i) pool.post([released] { released.wait(); });
        for (int i = 0; i < 50; ++i) pool.post([&ran] { ++ran; });
        release.set_value();
    }
    EXPECT_EQ(ran, 50);
}

} // namespace
