#pragma once
// A pixel buffer: 32-bit BGRA (bytes blue, green, red, alpha), its base address and its rows aligned to
// rowAlignment bytes. Buffers come from a PixelBufferPool (PixelBufferPool.h), which makes them and takes
// them back; the writer reads them through this interface, which a test may stand in for.
//
// Threads: one buffer is not guarded: its owner writes it, then hands it on and does not touch it again.
//
// Memory is plain process memory: lock and unlock only mark the span in which the caller uses it and
// never move or copy it; baseAddress() is the same before, between and after them.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace marvolen::media {

// The four-character code 'BGRA'.
inline constexpr std::uint32_t pixelFormat32BGRA = 0x42475241;
// Rows start on cache-line boundaries so that converters can use aligned vector loads.
inline constexpr std::size_t rowAlignment = 64;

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

} // namespace marvolen::media
