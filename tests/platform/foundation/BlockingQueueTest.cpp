#include "platform/foundation/BlockingQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

using namespace marvolen::foundation;
using namespace std::chrono_literals;

namespace {

using Queue = BlockingQueue<int>;

// Far longer than anything here should take; reaching it means the behaviour under test is broken.
constexpr auto generousDeadline = 10s;

// Test that items come out in the order they went in, through every way of taking them, and that a
// queue that is neither closed nor holding anything answers nothing without waiting.
TEST(BlockingQueueTest, TakesItemsInPushOrder) {
    Queue queue;
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(queue.push(i), Queue::Pushed::Queued);
    EXPECT_EQ(queue.pop(), 1);
    EXPECT_EQ(queue.tryPop(), 2);
    EXPECT_EQ(queue.popFor(0ms), 3);
    EXPECT_EQ(queue.takeAll(), (std::deque<int>{4, 5}));
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_FALSE(queue.closed());
    EXPECT_EQ(queue.tryPop(), std::nullopt);
    EXPECT_EQ(queue.popFor(10ms), std::nullopt);
}

// Test that a push into a full queue waits until a pop, or a takeAll, makes room.
TEST(BlockingQueueTest, PushWaitsWhileFull) {
    for (const bool byTakeAll : {false, true}) {
        Queue queue(2);
        ASSERT_EQ(queue.push(1), Queue::Pushed::Queued);
        ASSERT_EQ(queue.push(2), Queue::Pushed::Queued);
        EXPECT_TRUE(queue.full());
        std::atomic<bool> pushed{false};
        std::thread producer([&] {
            (void)queue.push(3);
            pushed = true;
        });
        std::this_thread::sleep_for(50ms);
        EXPECT_FALSE(pushed) << "a push into a full queue did not wait";
        if (byTakeAll) {
            EXPECT_EQ(queue.takeAll(), (std::deque<int>{1, 2}));
        } else {
            EXPECT_EQ(queue.pop(), 1);
        }
        producer.join();
        EXPECT_TRUE(pushed);
        EXPECT_EQ(queue.takeAll(), byTakeAll ? std::deque<int>{3} : (std::deque<int>{2, 3}));
    }
}

// Test that closing wakes every waiting consumer and producer, that consumers still get what was
// queued before the close and then nothing, and that a push after the close is refused and its item
// destroyed at once.
TEST(BlockingQueueTest, CloseWakesWaitersAndDrains) {
    Queue empty;
    std::vector<std::future<std::optional<int>>> consumers;
    for (int i = 0; i < 4; ++i) consumers.push_back(std::async(std::launch::async, [&] { return empty.pop(); }));
    std::future<std::optional<int>> timed = std::async(std::launch::async, [&] { return empty.popFor(1h); });
    std::this_thread::sleep_for(20ms);
    empty.close();
    for (auto& consumer : consumers) {
        ASSERT_EQ(consumer.wait_for(generousDeadline), std::future_status::ready);
        EXPECT_EQ(consumer.get(), std::nullopt);
    }
    ASSERT_EQ(timed.wait_for(generousDeadline), std::future_status::ready);
    EXPECT_EQ(timed.get(), std::nullopt);

    Queue full(1);
    ASSERT_EQ(full.push(1), Queue::Pushed::Queued);
    std::future<Queue::Pushed> producer = std::async(std::launch::async, [&] { return full.push(2); });
    std::this_thread::sleep_for(20ms);
    full.close();
    ASSERT_EQ(producer.wait_for(generousDeadline), std::future_status::ready);
    EXPECT_EQ(producer.get(), Queue::Pushed::Refused);
    EXPECT_EQ(full.pop(), 1);
    EXPECT_EQ(full.pop(), std::nullopt);

    BlockingQueue<std::shared_ptr<int>> owners;
    owners.close();
    const auto item = std::make_shared<int>(7);
    EXPECT_EQ(owners.push(item), BlockingQueue<std::shared_ptr<int>>::Pushed::Refused);
    EXPECT_EQ(item.use_count(), 1) << "a refused item was kept";
}

// Test that a push answers ToWaiter only while a waiting consumer is left over for it: each waiter
// counts for one item until it has taken it, then the next push is Queued.
TEST(BlockingQueueTest, ToWaiterCountsOneItemPerWaitingConsumer) {
    Queue queue;
    std::vector<std::future<std::optional<int>>> consumers;
    for (int i = 0; i < 2; ++i) consumers.push_back(std::async(std::launch::async, [&] { return queue.pop(); }));
    // Both consumers must be waiting: a push before that is Queued.
    const auto deadline = std::chrono::steady_clock::now() + generousDeadline;
    while (queue.waitingConsumers() < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_EQ(queue.waitingConsumers(), 2u);
    EXPECT_EQ(queue.push(1), Queue::Pushed::ToWaiter);
    EXPECT_EQ(queue.waitingConsumers(), 1u);
    EXPECT_EQ(queue.push(2), Queue::Pushed::ToWaiter);
    EXPECT_EQ(queue.push(3), Queue::Pushed::Queued);
    std::vector<int> taken;
    for (auto& consumer : consumers) taken.push_back(*consumer.get());
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(taken, (std::vector<int>{1, 2}));
    EXPECT_EQ(queue.takeAll(), std::deque<int>{3});
    EXPECT_EQ(queue.push(4), Queue::Pushed::Queued) << "a consumer that has gone still counted as waiting";
}

// Test that many producers and consumers at once, through a small queue, hand over every item exactly
// once; the consumers end when the queue is closed and empty.
TEST(BlockingQueueTest, ManyProducersAndConsumersAtOnce) {
    constexpr int producers = 64;
    constexpr int consumers = 64;
    constexpr int perProducer = 200;
    Queue queue(8);
    std::vector<std::atomic<int>> seen(producers * perProducer);
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < consumers; ++c) {
        threads.emplace_back([&, c] {
            for (;;) {
                std::optional<int> item = c % 2 == 0 ? queue.pop() : queue.popFor(1ms);
                if (!item) {
                    if (queue.closed() && queue.size() == 0) return;
                    continue;
                }
                ++seen[static_cast<std::size_t>(*item)];
            }
        });
    }
    std::vector<std::thread> pushers;
    for (int p = 0; p < producers; ++p) {
        pushers.emplace_back([&, p] {
            for (int i = 0; i < perProducer; ++i) {
                if (queue.push(p * perProducer + i) == Queue::Pushed::Refused) ++refused;
            }
        });
    }
    for (std::thread& pusher : pushers) pusher.join();
    queue.close();
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(refused, 0);
    int once = 0;
    for (const std::atomic<int>& count : seen) once += count == 1 ? 1 : 0;
    EXPECT_EQ(once, producers * perProducer);
}

} // namespace
