// The gates in front of the encodes and their frames: the encode gate (count and memory, in order of
// arrival, none refused) and the byte budget that frames are loaded against.

#include "modules/image-sequence-encoder/ByteBudget.h"
#include "modules/image-sequence-encoder/EncodeAdmission.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <limits>
#include <thread>
#include <vector>

namespace marvolen::encoder {
namespace {

using namespace std::chrono_literals;

// Submits jobs of the given costs and records which have started, in order.
struct Submitted {
    explicit Submitted(EncodeAdmission& gate, const std::vector<std::size_t>& costs) {
        for (std::size_t i = 0; i < costs.size(); ++i) {
            gate.submit(costs[i], [this, i] { started.push_back(i); });
        }
    }
    std::vector<std::size_t> started;
};

// Test that the gate starts at most its number of jobs, in the order they came, and starts the next as
// each one finishes, until every job has run.
TEST(EncodeAdmission, StartsAtMostItsNumberOfJobsInOrder) {
    EncodeAdmission gate({2, std::numeric_limits<std::size_t>::max()});
    Submitted jobs(gate, {1, 1, 1, 1, 1});
    EXPECT_EQ(jobs.started, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(gate.waiting(), 3u);
    gate.finished(1);
    EXPECT_EQ(jobs.started, (std::vector<std::size_t>{0, 1, 2}));
    gate.finished(1);
    gate.finished(1);
    EXPECT_EQ(jobs.started, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(gate.running(), 2u);
    gate.finished(1);
    gate.finished(1);
    EXPECT_EQ(gate.running(), 0u);
    EXPECT_EQ(gate.waiting(), 0u);
}

// Test that the estimates of the jobs running stay within the memory share, that a job that does not fit
// holds back the ones after it, and that a job larger than the whole share runs alone rather than never.
TEST(EncodeAdmission, KeepsEstimatesWithinTheMemoryShare) {
    EncodeAdmission gate({10, 100});
    Submitted jobs(gate, {60, 30, 20, 5, 500, 10});
    EXPECT_EQ(jobs.started, (std::vector<std::size_t>{0, 1})); // 5 would fit, but not before 20
    gate.finished(60);
    EXPECT_EQ(jobs.started, (std::vector<std::size_t>{0, 1, 2, 3}));
    gate.finished(30);
    gate.finished(20);
    EXPECT_EQ(jobs.started.size(), 4u); // 500 waits for the last one to finish
    gate.finished(5);
    EXPECT_EQ(jobs.started, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    gate.finished(500);
    EXPECT_EQ(jobs.started, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
    gate.finished(10);
    EXPECT_EQ(gate.running(), 0u);
}

// Test that the estimate grows with the frame size and neither overflows nor goes below its fixed part
// for sizes the writer will refuse (zero, negative, the largest integers).
TEST(EncodeAdmission, EstimatesEveryFrameSize) {
    const std::size_t none = EncodeAdmission::estimatedBytes(0, 0);
    EXPECT_GT(none, 0u);
    EXPECT_EQ(EncodeAdmission::estimatedBytes(-5, 100), none);
    EXPECT_LT(EncodeAdmission::estimatedBytes(640, 480), EncodeAdmission::estimatedBytes(1920, 1080));
    const std::int64_t huge = std::numeric_limits<std::int64_t>::max();
    EXPECT_GE(EncodeAdmission::estimatedBytes(huge, huge), EncodeAdmission::estimatedBytes(1 << 16, 1 << 16));
}

// Test that a blocked reserve goes first: a smaller request that would fit does not overtake it, and
// it proceeds once enough is released.
TEST(ByteBudget, ABlockedReserveIsNotOvertaken) {
    ByteBudget budget(100);
    budget.reserve(50);
    std::promise<void> reserved;
    std::thread waiter([&] {
        budget.reserve(80);
        reserved.set_value();
    });
    while (true) {
        // Once the waiter is blocked, a request that fits is still turned away.
        if (!budget.tryReserve(10)) break;
        budget.release(10);
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(reserved.get_future().wait_for(20ms), std::future_status::timeout);
    budget.release(50);
    waiter.join();
    EXPECT_EQ(budget.reserved(), 80u);
    EXPECT_TRUE(budget.tryReserve(20));
    EXPECT_FALSE(budget.tryReserve(1));
}

// Test that a reserve larger than the whole budget proceeds once nothing else is reserved.
TEST(ByteBudget, MoreThanTheWholeBudgetProceedsAlone) {
    ByteBudget budget(100);
    budget.reserve(500);
    EXPECT_EQ(budget.reserved(), 500u);
    EXPECT_FALSE(budget.tryReserve(1));
    budget.release(500);
    EXPECT_TRUE(budget.tryReserve(100));
    EXPECT_EQ(budget.peakReserved(), 500u);
}

} // namespace
} // namespace marvolen::encoder
