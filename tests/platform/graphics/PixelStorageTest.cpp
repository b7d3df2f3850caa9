#include "platform/graphics/PixelStorage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace marvolen::graphics {
namespace {

// Test that a released block comes back for a request of its size, and that other sizes get blocks of
// their own.
TEST(PixelStorageRecycler, ReusesABlockOfTheSameSize) {
    PixelStorageRecycler recycler(4, 1 << 20);
    PixelStorage first = recycler.acquire(4096);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.size(), 4096u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first.data()) % pixelStorageAlignment, 0u);
    std::memset(first.data(), 0x3c, first.size());
    const std::uint8_t* memory = first.data();
    first = PixelStorage();
    EXPECT_EQ(recycler.freeBlockCount(), 1u);
    EXPECT_EQ(recycler.freeBytes(), 4096u);

    const PixelStorage other = recycler.acquire(4000);
    EXPECT_NE(other.data(), memory);
    const PixelStorage again = recycler.acquire(4096);
    EXPECT_EQ(again.data(), memory);
    EXPECT_EQ(recycler.freeBlockCount(), 0u);
    EXPECT_FALSE(recycler.acquire(0));
}

// Test that the released blocks kept stay within the count and the byte total, the oldest going first,
// and that a block larger than the byte total is not kept at all.
TEST(PixelStorageRecycler, KeepsBoundedFreeBlocks) {
    PixelStorageRecycler recycler(3, 10000);
    std::vector<PixelStorage> held;
    std::vector<const std::uint8_t*> addresses;
    for (int i = 0; i < 5; ++i) {
        held.push_back(recycler.acquire(1000));
        addresses.push_back(held.back().data());
    }
    held.clear(); // released in order: the first two are pushed out by the last three
    EXPECT_EQ(recycler.freeBlockCount(), 3u);
    EXPECT_EQ(recycler.freeBytes(), 3000u);
    std::vector<PixelStorage> again;
    for (int i = 0; i < 3; ++i) again.push_back(recycler.acquire(1000));
    for (const PixelStorage& block : again) {
        EXPECT_TRUE(block.data() == addresses[2] || block.data() == addresses[3] || block.data() == addresses[4]);
    }
    again.clear();

    held.push_back(recycler.acquire(6000)); // 3000 + 6000 fits 10000, but four blocks do not fit 3
    held.clear();
    EXPECT_EQ(recycler.freeBlockCount(), 3u);
    EXPECT_LE(recycler.freeBytes(), 10000u);
    held.push_back(recycler.acquire(20000));
    held.clear();
    EXPECT_LE(recycler.freeBytes(), 10000u);
}

// Test that a block released after its recycler is gone frees itself (the sanitizer build sees a leak
// or a use after free).
TEST(PixelStorageRecycler, BlockOutlivesItsRecycler) {
    PixelStorage block;
    {
        PixelStorageRecycler recycler(2, 1 << 20);
        block = recycler.acquire(512);
        PixelStorage kept = recycler.acquire(512);
    }
    ASSERT_TRUE(block);
    std::memset(block.data(), 1, block.size());
}

// Test that threads taking and releasing blocks at once never hold the same block together: each writes
// its own mark over the whole block and finds it intact before releasing.
TEST(PixelStorageRecycler, ThreadsNeverShareABlock) {
    PixelStorageRecycler recycler(4, 1 << 20);
    constexpr int threads = 6;
    constexpr int rounds = 400;
    constexpr std::size_t size = 2048;
    std::atomic<int> clashes{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            const std::vector<std::uint8_t> mark(size, static_cast<std::uint8_t>(t + 1));
            for (int r = 0; r < rounds; ++r) {
                PixelStorage block = recycler.acquire(size + (r % 2) * 64);
                if (!block) continue;
                std::memcpy(block.data(), mark.data(), size);
                std::this_thread::yield();
                if (std::memcmp(block.data(), mark.data(), size) != 0) ++clashes;
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(clashes.load(), 0);
    EXPECT_LE(recycler.freeBlockCount(), 4u);
}

} // namespace
} // namespace marvolen::graphics
