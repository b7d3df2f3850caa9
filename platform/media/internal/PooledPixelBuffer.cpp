#include "platform/media/internal/PooledPixelBuffer.h"

#include <cstdint>
#include <cstdlib>

namespace marvolen::media {

void PooledPixelBuffer::FreeMemory::operator()(void* memory) const { std::free(memory); }

std::unique_ptr<PooledPixelBuffer> PooledPixelBuffer::make(std::int64_t width, std::int64_t height,
                                                           std::uint32_t format, std::size_t bytesPerRow) {
    const std::size_t size = bytesPerRow * static_cast<std::size_t>(height);
    if (size > SIZE_MAX - rowAlignment) {
        return nullptr;
    }
    std::unique_ptr<PooledPixelBuffer> buffer(new PooledPixelBuffer(width, height, format, bytesPerRow));
    // calloc leaves memory that the kernel has just mapped (and so already cleared) alone instead of
    // clearing it a second time. A new buffer starts as transparent black, never as whatever the memory
    // held before: frames are composited over a buffer's content.
    buffer->block_.reset(std::calloc(size + rowAlignment, 1));
    if (!buffer->block_) {
        return nullptr;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(buffer->block_.get());
    buffer->start_ =
        static_cast<std::uint8_t*>(buffer->block_.get()) + (rowAlignment - address % rowAlignment) % rowAlignment;
    return buffer;
}

} // namespace marvolen::media
