#pragma once
// A pool of pixel buffers of one size. A buffer handed out by a pool goes back to that pool when its last
// reference is dropped, and the pool hands it out again without clearing it: a new buffer holds zero
// bytes (transparent black), a reused one what was last written into it. The pool keeps at most
// maxFreePixelBuffers released buffers and frees the others. A buffer that outlives its pool frees its
// memory itself.
//
// Threads: a pool may be used, and its buffers released, from any thread.

#include "platform/foundation/Result.h"
#include "platform/foundation/ThreadSafety.h"
#include "platform/media/PixelBuffer.h"
#include "platform/media/WriterError.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace marvolen::media {

// Released buffers a pool keeps for reuse: the writer's queue, the frame being drawn and the one being
// converted. Buffers released beyond these are freed.
inline constexpr std::size_t maxFreePixelBuffers = 4;

// The largest buffer a pool makes: far beyond any H.264 frame, small enough that sizes cannot overflow.
inline constexpr std::size_t maxPixelBufferBytes = std::size_t{1} << 32;

// What a pool's buffers look like.
struct PixelBufferAttributes {
    std::uint32_t pixelFormatType = pixelFormat32BGRA;
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool ioSurfaceProperties = true; // the (empty) surface properties entry is present
    bool openGLCompatibility = true;
    bool metalCompatibility = true;

    // A textual form for logs, listing every entry.
    std::string description() const;
};

class PooledPixelBuffer;
class PixelBufferPool;

// A pool for buffers with these attributes, or an error (WriterErrorCode::InvalidAttributes) when they
// describe no buffer that can be made: a pixel format other than BGRA, a width or height below 1, or a
// size beyond maxPixelBufferBytes.
[[nodiscard]] foundation::Result<std::shared_ptr<PixelBufferPool>>
makePixelBufferPool(const PixelBufferAttributes& attributes);

// Released buffers find their way back through a weak reference to the pool, so a pool lives in a
// shared_ptr (makePixelBufferPool).
class PixelBufferPool final : public std::enable_shared_from_this<PixelBufferPool> {
public:
    ~PixelBufferPool();
    PixelBufferPool(const PixelBufferPool&) = delete;
    PixelBufferPool& operator=(const PixelBufferPool&) = delete;

    // A buffer from the pool: a released one when there is one, else a new one. Null when the memory
    // cannot be had.
    PixelBufferRef createPixelBuffer();

    const PixelBufferAttributes& attributes() const { return attributes_; }
    // How many released buffers the pool holds now, at most maxFreePixelBuffers.
    std::size_t freeBufferCount() const;
    std::string description() const;

private:
    friend foundation::Result<std::shared_ptr<PixelBufferPool>> makePixelBufferPool(const PixelBufferAttributes&);

    PixelBufferPool(const PixelBufferAttributes& attributes, std::size_t bytesPerRow);
    std::unique_ptr<PooledPixelBuffer> takeFree();
    void giveBack(std::unique_ptr<PooledPixelBuffer> buffer);

    const PixelBufferAttributes attributes_;
    const std::size_t bytesPerRow_;
    mutable foundation::Mutex mutex_;
    std::vector<std::unique_ptr<PooledPixelBuffer>> free_ MARVOLEN_GUARDED_BY(mutex_);
};

} // namespace marvolen::media
