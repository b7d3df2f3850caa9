#pragma once
#ifndef MARVOLEN_MEDIA_INTERNAL
#error "internal to platform/media"
#endif
// The pixel buffer a PixelBufferPool makes: zeroed process memory, its start aligned to rowAlignment.

#include "platform/media/PixelBuffer.h"

#include <cstdint>
#include <memory>

namespace marvolen::media {

class PooledPixelBuffer final : public PixelBuffer {
public:
    // A zeroed buffer of height rows of bytesPerRow; null when the memory cannot be had.
    static std::unique_ptr<PooledPixelBuffer> make(std::int64_t width, std::int64_t height, std::uint32_t format,
                                                   std::size_t bytesPerRow);

    std::int64_t width() const override { return width_; }
    std::int64_t height() const override { return height_; }
    std::uint32_t pixelFormatType() const override { return format_; }
    std::size_t bytesPerRow() const override { return bytesPerRow_; }
    void lockBaseAddress(LockFlags) override {}
    void unlockBaseAddress(LockFlags) override {}
    std::uint8_t* baseAddress() override { return start_; }

private:
    struct FreeMemory {
        void operator()(void* memory) const;
    };

    PooledPixelBuffer(std::int64_t width, std::int64_t height, std::uint32_t format, std::size_t bytesPerRow)
        : width_(width), height_(height), format_(format), bytesPerRow_(bytesPerRow) {}

    std::int64_t width_;
    std::int64_t height_;
    std::uint32_t format_;
    std::size_t bytesPerRow_;
    std::unique_ptr<void, FreeMemory> block_;
    std::uint8_t* start_ = nullptr; // block_ advanced to the alignment
};

} // namespace marvolen::media
