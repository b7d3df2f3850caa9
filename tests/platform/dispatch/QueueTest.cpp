#include "platform/dispatch/Group.h"
#include "platform/dispatch/Queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using namespace marvolen::dispatch;
using namespace std::chrono_literals;

// Far longer than anything here should take; reaching it means the behaviour under test is broken.
constexpr auto generousDeadline = 10s;

// Counts the items that have started and lets each wait until a number of them has, or the deadline
// passes; after one miss the rest fail at once, so a broken queue fails the test instead of hanging it.
class StartBarrier {
public:
    explicit StartBarrier(int expected) : expected_(expected) {}

    // Returns whether all expected items had started before the deadline.
    bool arriveAndWait() {
        std::unique_lock lock(mutex_);
        ++started_;
        allStarted_.notify_all();
        if (missed_) return false;
        missed_ = !allStarted_.wait_for(lock, generousDeadline, [this] { return started_ >= expected_; });
        return !missed_;
    }

private:
    std::mutex mutex_;
    std::condition_variable allStarted_;
    int started_ = 0;
    bool missed_ = false;
    const int expected_;
};

// Submits `count` items that each block until all of them have started, waits for them and returns how
// many saw all the others started.
int runBlockingItems(GlobalQueue& queue, int count) {
    StartBarrier barrier(count);
    Group group;
    std::atomic<int> sawAll = 0;
    for (int i = 0; i < count; ++i) {
        group.enter();
        async(queue, [&] {
            if (barrier.arriveAndWait()) ++sawAll;
            group.leave();
        });
    }
    group.wait();
    return sawAll;
}

// Test that the queue of a class is one object for the whole process, distinct from the other classes'.
TEST(QueueTest, OneQueuePerClass) {
    EXPECT_EQ(&globalQueue(QoS::UserInitiated), &globalQueue(QoS::UserInitiated));
    std::set<GlobalQueue*> queues;
    for (QoS qos : {QoS::UserInteractive, QoS::UserInitiated, QoS::Default, QoS::Utility, QoS::Background}) {
        queues.insert(&globalQueue(qos));
    }
    EXPECT_EQ(queues.size(), 5u);
}

// Test that an item never runs on the thread that submitted it, also when a worker submits it and then
// blocks until it has run.
TEST(QueueTest, AsyncNeverRunsOnTheCallersThread) {
    GlobalQueue& queue = globalQueue(QoS::UserInitiated);
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id outer;
    std::thread::id inner;
    Group group;
    group.enter();
    async(queue, [&] {
        outer = std::this_thread::get_id();
        Group innerGroup;
        innerGroup.enter();
        async(queue, [&] {
            inner = std::this_thread::get_id();
            innerGroup.leave();
        });
        innerGroup.wait();
        group.leave();
    });
    group.wait();
    EXPECT_NE(outer, caller);
    EXPECT_NE(inner, outer);
    EXPECT_NE(inner, std::thread::id());
}

// Test that long blocking items all run at once, one worker each, so none waits for another to end.
TEST(QueueTest, BlockingItemsEachGetAWorker) {
    constexpr int items = 8;
    EXPECT_EQ(runBlockingItems(globalQueue(QoS::Default), items), items);
}

// Test that a burst of blocking items gets a worker per item when some workers are already idle, so the
// idle ones are not counted twice.
TEST(QueueTest, BlockingItemsEachGetAWorkerWhenSomeAreIdle) {
    GlobalQueue& queue = globalQueue(QoS::Utility);
    constexpr int warmWorkers = 3;
    ASSERT_EQ(runBlockingItems(queue, warmWorkers), warmWorkers);
    std::this_thread::sleep_for(20ms); // lets the warm workers go idle; correctness does not depend on it

    constexpr int items = 12;
    EXPECT_EQ(runBlockingItems(queue, items), items);
}

// Test that idle workers end after the idle timeout.
TEST(QueueTest, IdleWorkersEnd) {
    GlobalQueue& queue = globalQueue(QoS::Background);
    constexpr int items = 4;
    ASSERT_EQ(runBlockingItems(queue, items), items);
    EXPECT_GE(workerCount(queue), 1u);

    const auto deadline = std::chrono::steady_clock::now() + generousDeadline;
    while (workerCount(queue) != 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(idleTimeout / 10);
    }
    EXPECT_EQ(workerCount(queue), 0u);

    // The queue starts workers again afterwards.
    EXPECT_EQ(runBlockingItems(queue, 2), 2);
}

// Test that an item's captures are released once it has run, on the worker.
TEST(QueueTest, ItemIsReleasedAfterItRuns) {
    auto shared = std::make_shared<int>(1);
    std::weak_ptr<int> watch = shared;
    Group group;
    group.enter();
    async(globalQueue(QoS::UserInitiated), [owned = std::move(shared), &group] { group.leave(); });
    group.wait();
    const auto deadline = std::chrono::steady_clock::now() + generousDeadline;
    while (!watch.expired() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(watch.expired());
}

// Test that wait() returns only after every enter has been matched by a leave from other threads, and
// that a group can be used again.
TEST(GroupTest, WaitsForEveryLeave) {
    Group group;
    group.wait(); // nothing outstanding: returns at once

    for (int round = 0; round < 2; ++round) {
        constexpr int workers = 8;
        std::atomic<int> left = 0;
        std::vector<std::thread> threads;
        for (int i = 0; i < workers; ++i) group.enter();
        for (int i = 0; i < workers; ++i) {
            threads.emplace_back([&, i] {
                std::this_thread::sleep_for(std::chrono::milliseconds(i));
                ++left;
                group.leave();
            });
        }
        group.wait();
        EXPECT_EQ(left.load(), workers);
        for (auto& t : threads) t.join();
    }
}

} // namespace
