#pragma once
// Pixel buffers and their pool. A buffer is 32-bit BGRA (bytes blue, green, red, alpha), its base address
// and its rows aligned to rowAlignment bytes. A buffer handed out by a pool goes back to that pool when its
// last reference is dropped, and the pool hands it out again without clearing it: a new buffer holds
// zero bytes (transparent black), a reused one what was last written into it. The pool keeps at most
// maxFreePixelBuffers released buffers and frees the others. A buffer that outlives its pool frees its
// memory itself.
//
// Threads: a pool may be used, and its buffers released, from any thread. One buffer is not guarded:
// its owner writes it, then hands it on and does not touch it again.
//
// Memory is plain process memory: lock and unlock only mark the span in which the caller uses it and
// never move or copy it; baseAddress() is the same before, between and after them.

#include "platform/foundation/Result.h"
#include "platform/media/WriterError.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace marvolen::media {

// The four-character code 'BGRA'.
inline constexpr std::uint32_t kPixelFormat32BGRA = 0x42475241;
// Rows start on cache-line boundaries so that converters can use aligned vector loads.
inline constexpr std::size_t rowAlignment = 64;

// Released buffers a pool keeps for reuse: the writer's queue, the frame being drawn and the one being
// converted. Buffers released beyond these are freed.
inline constexpr std::size_t maxFreePixelBuffers = 4;

// The largest buffer a pool makes: far beyond any H.264 frame, small enough that sizes cannot overflow.
inline constexpr std::size_t maxPixelBufferBytes = std::size_t{1} << 32;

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
    // How many released buffers the pool holds now, at most maxFreePixelBuffers.
    virtual std::size_t freeBufferCount() const = 0;
    virtual std::string description() const = 0;
};

// A pool for buffers with these attributes, or an error (WriterErrorCode::InvalidAttributes) when they
// describe no buffer that can be made: a pixel format other than BGRA, a width or height below 1, or a
// size beyond maxPixelBufferBytes.
[[nodiscard]] foundation::Result<std::shared_ptr<PixelBufferPool>>
makePixelBufferPool(const PixelBufferAttributes& attributes);

} // namespace marvolen::media
