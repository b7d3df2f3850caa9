#include "platform/media/PixelBufferPool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

namespace marvolen::media {
namespace {

std::shared_ptr<PixelBufferPool> makePool(std::int64_t width, std::int64_t height) {
    auto pool = makePixelBufferPool(PixelBufferAttributes{pixelFormat32BGRA, width, height});
    EXPECT_TRUE(pool.ok());
    return pool.ok() ? pool.value() : nullptr;
}

// Test that buffers are BGRA of the pool's size, with an aligned base and rows of aligned length.
TEST(PixelBufferPool, BuffersAreAlignedBGRA) {
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{1, 1}, {17, 3}, {1920, 1080}, {33, 2}}) {
        auto pool = makePool(width, height);
        PixelBufferRef buffer = pool->createPixelBuffer();
        ASSERT_TRUE(buffer);
        EXPECT_EQ(buffer->width(), width);
        EXPECT_EQ(buffer->height(), height);
        EXPECT_EQ(buffer->pixelFormatType(), pixelFormat32BGRA);
        EXPECT_GE(buffer->bytesPerRow(), static_cast<std::size_t>(width) * 4);
        EXPECT_EQ(buffer->bytesPerRow() % rowAlignment, 0u);
        buffer->lockBaseAddress(LockFlags::ReadWrite);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer->baseAddress()) % rowAlignment, 0u);
        // The whole span is writable (the sanitizer build catches a short allocation).
        std::memset(buffer->baseAddress(), 0x5a, buffer->bytesPerRow() * static_cast<std::size_t>(height));
        buffer->unlockBaseAddress(LockFlags::ReadWrite);
    }
}

// Test that a released buffer comes back from the pool holding what was written into it.
TEST(PixelBufferPool, ReleasedBufferIsReusedWithoutClearing) {
    auto pool = makePool(64, 4);
    PixelBufferRef first = pool->createPixelBuffer();
    ASSERT_TRUE(first);
    std::uint8_t* memory = first->baseAddress();
    const std::size_t size = first->bytesPerRow() * 4;
    for (std::size_t i = 0; i < size; ++i)
        memory[i] = static_cast<std::uint8_t>(i * 7);
    first.reset();

    PixelBufferRef again = pool->createPixelBuffer();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->baseAddress(), memory);
    for (std::size_t i = 0; i < size; ++i) {
        ASSERT_EQ(again->baseAddress()[i], static_cast<std::uint8_t>(i * 7)) << "byte " << i;
    }
}

// Test that a new buffer starts as transparent black even where the allocator hands back memory that
// held other bytes: blocks of the buffers' size are filled and freed first, so a reused block would show.
TEST(PixelBufferPool, NewBufferStartsCleared) {
    constexpr std::int64_t width = 48;
    constexpr std::int64_t height = 20;
    constexpr std::size_t bytesPerRow = 192; // 48 pixels of 4 bytes, already a multiple of rowAlignment
    constexpr std::size_t size = bytesPerRow * height;
    std::vector<void*> blocks;
    for (int i = 0; i < 64; ++i) {
        void* block = std::aligned_alloc(rowAlignment, size);
        ASSERT_TRUE(block);
        std::memset(block, 0xa5, size);
        blocks.push_back(block);
    }
    for (void* block : blocks) std::free(block);

    auto pool = makePool(width, height);
    std::vector<PixelBufferRef> held;
    for (int i = 0; i < 8; ++i) {
        PixelBufferRef buffer = pool->createPixelBuffer();
        ASSERT_TRUE(buffer);
        ASSERT_EQ(buffer->bytesPerRow(), bytesPerRow);
        buffer->lockBaseAddress(LockFlags::ReadOnly);
        const std::vector<std::uint8_t> bytes(buffer->baseAddress(), buffer->baseAddress() + size);
        buffer->unlockBaseAddress(LockFlags::ReadOnly);
        EXPECT_EQ(bytes, std::vector<std::uint8_t>(size, 0)) << "buffer " << i;
        held.push_back(std::move(buffer));
    }
}

// Test that buffers held at the same time are distinct, that only a few released ones are kept, and
// that those are handed out again.
TEST(PixelBufferPool, KeepsABoundedNumberOfFreeBuffers) {
    auto pool = makePool(16, 16);
    constexpr std::size_t heldCount = 12;
    std::vector<PixelBufferRef> held;
    std::set<std::uint8_t*> addresses;
    for (std::size_t i = 0; i < heldCount; ++i) {
        held.push_back(pool->createPixelBuffer());
        addresses.insert(held.back()->baseAddress());
    }
    EXPECT_EQ(addresses.size(), heldCount);
    EXPECT_EQ(pool->freeBufferCount(), 0u);
    held.clear();
    EXPECT_EQ(pool->freeBufferCount(), maxFreePixelBuffers);
    auto again = pool->createPixelBuffer();
    EXPECT_EQ(addresses.count(again->baseAddress()), 1u);
    EXPECT_EQ(pool->freeBufferCount(), maxFreePixelBuffers - 1);
}

// Test that a buffer may outlive its pool (it frees itself; the sanitizer build checks the memory).
TEST(PixelBufferPool, BufferOutlivesItsPool) {
    auto pool = makePool(8, 8);
    PixelBufferRef buffer = pool->createPixelBuffer();
    pool.reset();
    buffer->baseAddress()[0] = 1;
    buffer.reset();
}

// Test that attributes no buffer fits are refused with an error naming the problem.
TEST(PixelBufferPool, RefusesAttributesThatDescribeNoBuffer) {
    const struct {
        PixelBufferAttributes attributes;
        const char* messagePart;
    } cases[] = {
        {{0x32767579, 16, 16}, "not supported"},
        {{pixelFormat32BGRA, 0, 16}, "at least 1"},
        {{pixelFormat32BGRA, 16, -1}, "at least 1"},
        {{pixelFormat32BGRA, std::int64_t{1} << 40, 2}, "too large"},
        {{pixelFormat32BGRA, 65536, 65536}, "too large"},
    };
    for (const auto& c : cases) {
        auto pool = makePixelBufferPool(c.attributes);
        ASSERT_FALSE(pool.ok()) << c.attributes.description();
        EXPECT_EQ(pool.error().domain(), writerErrorDomain);
        EXPECT_EQ(pool.error().code(), static_cast<int>(WriterErrorCode::InvalidAttributes));
        EXPECT_NE(pool.error().localizedDescription().find(c.messagePart), std::string::npos)
            << pool.error().localizedDescription();
    }
}

// Test the textual forms used in log lines.
TEST(PixelBufferPool, Descriptions) {
    const PixelBufferAttributes attributes{pixelFormat32BGRA, 1920, 1080};
    EXPECT_EQ(attributes.description(),
              "{pixelFormatType = 1111970369 (BGRA); width = 1920; height = 1080; ioSurfaceProperties = {}; "
              "openGLCompatibility = true; metalCompatibility = true}");
    auto pool = makePool(1920, 1080);
    EXPECT_EQ(pool->description(),
              "PixelBufferPool {attributes = " + attributes.description() + "; bytesPerRow = 7680}");
}

} // namespace
} // namespace marvolen::media
