#include "platform/foundation/Machine.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <thread>
#include <vector>

namespace {

using marvolen::foundation::availableProcessorCount;

// The processors in the calling thread's mask, in order.
std::vector<int> allowedProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    EXPECT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
    }
    return cpus;
}

// The count seen by a thread of its own, narrowed to the first `keep` processors of the mask; the
// test's own thread keeps its mask.
std::size_t countOnThreadNarrowedTo(const std::vector<int>& cpus, std::size_t keep) {
    std::size_t count = 0;
    std::thread([&] {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (std::size_t i = 0; i < keep; ++i) CPU_SET(cpus[i], &set);
        ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
        count = availableProcessorCount();
    }).join();
    return count;
}

// Test that the count follows the affinity mask, not the processors the machine has: the whole mask,
// and one and two processors of it.
TEST(AvailableProcessorCount, FollowsTheAffinityMask) {
    const std::vector<int> cpus = allowedProcessors();
    ASSERT_FALSE(cpus.empty());
    EXPECT_EQ(availableProcessorCount(), cpus.size());
    EXPECT_EQ(countOnThreadNarrowedTo(cpus, 1), 1u);
    if (cpus.size() >= 2) {
        EXPECT_EQ(countOnThreadNarrowedTo(cpus, 2), 2u);
    }
}

} // namespace
