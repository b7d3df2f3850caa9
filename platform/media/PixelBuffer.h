#pragma once
// Pixel buffers and their pool. A buffer is 32-bit BGRA (bytes blue, green, red, alpha), its rows aligned
// to rowAlignment bytes. A buffer handed out by a pool goes back to that pool when its last reference is
// dropped, and the pool hands it out again without clearing it.

#include "platform/foundation/Result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace marvolen::media {

// The four-character code 'BGRA'.
inline constexpr std::uint32_t kPixelFormat32BGRA = 0x42475241;
// Rows start on cache-line boundaries so that converters can use aligned vector loads.
inline constexpr std::size_t rowAlignment = 64;

// What a pool's buffers look like.
struct PixelBufferAttributes {
    std::uint32_t pixelFormatType = kPixelFormat32BGRA;
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool ioSurfaceProperties = true; // the (empty) surface properties entry is present
    bool openGLCompatibility = true;
    bool metalCompatibility = true;

    // A textual form for logs, listing every entry.
    std::string description() const;
};

enum class LockFlags : std::uint32_t { ReadWrite = 0, ReadOnly = 1 };

class PixelBuffer {
public:
    virtual ~PixelBuffer() = default;

    virtual std::int64_t width() const = 0;
    virtual std::int64_t height() const = 0;
    virtual std::uint32_t pixelFormatType() const = 0;
    virtual std::size_t bytesPerRow() const = 0;

    // The memory may be read (and, with ReadWrite, written) between lock and unlock.
    virtual void lockBaseAddress(LockFlags flags) = 0;
    virtual void unlockBaseAddress(LockFlags flags) = 0;
    virtual std::uint8_t* baseAddress() = 0;
};

using PixelBufferRef = std::shared_ptr<PixelBuffer>;

class PixelBufferPool {
public:
    virtual ~PixelBufferPool() = default;

    // A buffer from the pool: a released one when there is one, else a new one. Null when the memory
    // cannot be had.
    virtual PixelBufferRef createPixelBuffer() = 0;

    virtual const PixelBufferAttributes& attributes() const = 0;
    virtual std::string description() const = 0;
};

// A pool for buffers with these attributes, or an error when they describe no buffer that can be made
// (an unsupported pixel format, a width or height below 1 or too large to allocate).
[[nodiscard]] foundation::Result<std::shared_ptr<PixelBufferPool>> makePixelBufferPool(
    const PixelBufferAttributes& attributes);

} // namespace marvolen::media
