#include "platform/ui/RunLoop.h"

#include "platform/foundation/ProcessStop.h"
#include "platform/ui/StopSignals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace marvolen::ui;
using namespace std::chrono_literals;

namespace {

// Test that tasks run on the running thread, in posting order, also those posted by tasks, and that
// run() returns once the queue is empty.
TEST(RunLoopTest, RunsTasksInOrderAndEndsWhenIdle) {
    RunLoop loop;
    std::vector<int> order;
    const auto runner = std::this_thread::get_id();
    bool onRunner = true;
    loop.post([&] {
        order.push_back(1);
        loop.post([&] { order.push_back(3); });
    });
    loop.post([&] {
        order.push_back(2);
        onRunner = onRunner && std::this_thread::get_id() == runner;
    });
    EXPECT_EQ(order, std::vector<int>{}); // posting never runs a task synchronously
    EXPECT_EQ(loop.run(), RunLoop::EndReason::Idle);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(onRunner);
}

// Test that an outstanding call keeps the loop running until its reply, posted from another thread,
// has run and the call is closed.
TEST(RunLoopTest, OutstandingCallKeepsTheLoopUntilItsReply) {
    RunLoop loop;
    bool replied = false;
    std::thread worker;
    loop.post([&] {
        loop.beginOutstandingCall();
        worker = std::thread([&] {
            std::this_thread::sleep_for(20ms);
            loop.post([&] {
                replied = true;
                loop.endOutstandingCall();
            });
        });
    });
    EXPECT_EQ(loop.run(), RunLoop::EndReason::Idle);
    worker.join();
    EXPECT_TRUE(replied);
    EXPECT_EQ(loop.outstandingCalls(), 0u);
}

// Test that many threads can post at once and every task runs exactly once.
TEST(RunLoopTest, PostsFromManyThreadsAllRun) {
    constexpr int threads = 8;
    constexpr int perThread = 500;
    RunLoop loop;
    int count = 0;
    loop.beginOutstandingCall();
    std::vector<std::thread> posters;
    std::atomic<int> done{0};
    for (int t = 0; t < threads; ++t) {
        posters.emplace_back([&] {
            for (int i = 0; i < perThread; ++i) loop.post([&] { ++count; });
            if (done.fetch_add(1) + 1 == threads) loop.post([&] { loop.endOutstandingCall(); });
        });
    }
    EXPECT_EQ(loop.run(), RunLoop::EndReason::Idle);
    for (auto& p : posters) p.join();
    EXPECT_EQ(count, threads * perThread);
}

// Test that stop() ends a loop kept alive by an open call, and that the dropped tasks do not run.
TEST(RunLoopTest, StopEndsTheLoopAndDropsQueuedTasks) {
    RunLoop loop;
    bool ranAfterStop = false;
    loop.beginOutstandingCall();
    loop.post([&] {
        loop.stop();
        loop.post([&] { ranAfterStop = true; });
    });
    EXPECT_EQ(loop.run(), RunLoop::EndReason::Stopped);
    EXPECT_FALSE(ranAfterStop);
    loop.endOutstandingCall();
}

// Test that SIGTERM and SIGINT end a loop that would otherwise wait for ever, and that the earlier
// handlers are back afterwards.
TEST(RunLoopTest, StopSignalsEndTheLoop) {
    for (const int signal : {SIGTERM, SIGINT}) {
        RunLoop loop;
        loop.beginOutstandingCall();
        std::thread sender;
        // Sent once the loop runs, so its handlers are in place, and to the loop's own thread: a signal
        // sent to the process may land on a thread that ends at once (which ThreadSanitizer, deferring
        // handlers, never runs).
        const pthread_t loopThread = ::pthread_self();
        loop.post([&sender, signal, loopThread] {
            sender = std::thread([signal, loopThread] { ::pthread_kill(loopThread, signal); });
        });
        EXPECT_EQ(loop.run(true), RunLoop::EndReason::Signal);
        sender.join();
        loop.endOutstandingCall();

        struct sigaction current {};
        ::sigaction(signal, nullptr, &current);
        EXPECT_EQ(current.sa_handler, SIG_DFL);
    }
}

// Test that a signal sent to the process is taken while the loop's thread is busy in a task that never
// polls (a script that never returns): the stop is requested at once, and the loop ends with the
// signal as soon as the task lets it.
TEST(RunLoopTest, AProcessSignalIsTakenWhileTheLoopIsBusy) {
    RunLoop loop;
    StopSignals signals(loop);
    bool stopSeenInTheTask = false;
    loop.post([&stopSeenInTheTask] {
        std::thread([] { ::kill(::getpid(), SIGTERM); }).join();
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!marvolen::foundation::stopRequested() && std::chrono::steady_clock::now() < deadline) {
        }
        stopSeenInTheTask = marvolen::foundation::stopRequested();
    });
    EXPECT_EQ(loop.run(true), RunLoop::EndReason::Signal);
    EXPECT_TRUE(stopSeenInTheTask);
    EXPECT_EQ(signals.signal(), SIGTERM);
}

// Test that an OutstandingCall holds the loop open for its life, also after being moved, and that
// waitForOutstandingCalls blocks, running no task, until the last call closes, then drops the queue.
TEST(RunLoopTest, WaitingForOutstandingCalls) {
    RunLoop loop;
    std::optional<OutstandingCall> call;
    call.emplace(loop);
    OutstandingCall moved(std::move(*call));
    call.reset();
    EXPECT_EQ(loop.outstandingCalls(), 1u);
    bool ran = false;
    loop.post([&ran] { ran = true; });
    std::thread closer([&loop, moved = std::move(moved)]() mutable {
        std::this_thread::sleep_for(50ms);
        loop.post([] {});
        { [[maybe_unused]] const OutstandingCall closing = std::move(moved); }
    });
    loop.waitForOutstandingCalls();
    closer.join();
    EXPECT_EQ(loop.outstandingCalls(), 0u);
    EXPECT_EQ(loop.run(), RunLoop::EndReason::Idle);
    EXPECT_FALSE(ran);
}

// Test that current() is the loop whose run() the thread is in, the outer one again after a nested
// run, the main run loop on the main thread outside any run, and none on another thread.
TEST(RunLoopTest, CurrentIsTheLoopRunningOnTheThread) {
    EXPECT_EQ(RunLoop::current(), &mainRunLoop());
    RunLoop outer;
    RunLoop inner;
    std::vector<RunLoop*> seen;
    outer.post([&] {
        seen.push_back(RunLoop::current());
        inner.post([&] { seen.push_back(RunLoop::current()); });
        EXPECT_EQ(inner.run(), RunLoop::EndReason::Idle);
        seen.push_back(RunLoop::current());
    });
    EXPECT_EQ(outer.run(), RunLoop::EndReason::Idle);
    EXPECT_EQ(seen, (std::vector<RunLoop*>{&outer, &inner, &outer}));
    EXPECT_EQ(RunLoop::current(), &mainRunLoop());

    RunLoop* elsewhere = &outer;
    std::thread([&] { elsewhere = RunLoop::current(); }).join();
    EXPECT_EQ(elsewhere, nullptr);
}

// Test that the main thread is the process's first thread, not any other.
TEST(RunLoopTest, MainThreadIsTheInitialThread) {
    EXPECT_TRUE(isMainThread());
    bool other = true;
    std::thread([&] { other = isMainThread(); }).join();
    EXPECT_FALSE(other);
    EXPECT_EQ(&mainRunLoop(), &mainRunLoop());
}

} // namespace
