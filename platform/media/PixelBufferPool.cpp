/*
 * Hands out BGRA buffers of one size and reuses released ones. Each buffer handed out carries a
 * deleter that holds a weak reference to the pool. That deleter gives the buffer back to the free
 * list under the mutex, or frees it when the pool is gone or the list is full. makePixelBufferPool
 * checks the attributes and computes the aligned row size that every buffer of the pool shares.
 */
#include "platform/media/PixelBufferPool.h"

#include "platform/foundation/PixelLayout.h"
#include "platform/media/WriterError.h"
#include "platform/media/internal/PooledPixelBuffer.h"

#include <cstdint>

namespace marvolen::media {

PixelBufferPool::PixelBufferPool(const PixelBufferAttributes& attributes, std::size_t bytesPerRow)
    : attributes_(attributes), bytesPerRow_(bytesPerRow) {}

PixelBufferPool::~PixelBufferPool() = default;

PixelBufferRef PixelBufferPool::createPixelBuffer() {
    // A new buffer is made without holding the lock; only taking from and giving back to the free
    // list are guarded.
    std::unique_ptr<PooledPixelBuffer> buffer = takeFree();
    if (!buffer) {
        buffer = PooledPixelBuffer::make(attributes_.width, attributes_.height, attributes_.pixelFormatType,
                                         bytesPerRow_);
        if (!buffer) {
            return nullptr;
        }
    }
    std::weak_ptr<PixelBufferPool> pool = weak_from_this();
    // The deleter puts the buffer back into a unique_ptr, so that pointer frees it whenever
    // giveBack does not keep it or the pool no longer exists.
    return PixelBufferRef(buffer.release(), [pool](PixelBuffer* released) {
        std::unique_ptr<PooledPixelBuffer> owned(static_cast<PooledPixelBuffer*>(released));
        if (const std::shared_ptr<PixelBufferPool> alive = pool.lock()) {
            alive->giveBack(std::move(owned));
        }
    });
}

std::unique_ptr<PooledPixelBuffer> PixelBufferPool::takeFree() {
    foundation::MutexLock lock(mutex_);
    if (free_.empty()) {
        return nullptr;
    }
    // The most recently released buffer is reused first.
    std::unique_ptr<PooledPixelBuffer> buffer = std::move(free_.back());
    free_.pop_back();
    return buffer;
}

void PixelBufferPool::giveBack(std::unique_ptr<PooledPixelBuffer> buffer) {
    foundation::MutexLock lock(mutex_);
    // With maxFreePixelBuffers at 4, a fifth buffer released while four are waiting is freed.
    if (free_.size() < maxFreePixelBuffers) {
        free_.push_back(std::move(buffer));
        return;
    }
    lock.unlock(); // the buffer beyond the pool's keep is freed outside the lock
    buffer.reset();
}

std::size_t PixelBufferPool::freeBufferCount() const {
    foundation::MutexLock lock(mutex_);
    return free_.size();
}

std::string PixelBufferPool::description() const {
    return "PixelBufferPool {attributes = " + attributes_.description() +
           "; bytesPerRow = " + std::to_string(bytesPerRow_) + "}";
}

std::string PixelBufferAttributes::description() const {
    std::string text = "{pixelFormatType = " + std::to_string(pixelFormatType);
    if (pixelFormatType == pixelFormat32BGRA) {
        text += " (BGRA)";
    }
    text += "; width = " + std::to_string(width) + "; height = " + std::to_string(height);
    // Only the presence of the entry is recorded, so it prints as an empty {}.
    if (ioSurfaceProperties) {
        text += "; ioSurfaceProperties = {}";
    }
    text += std::string("; openGLCompatibility = ") + (openGLCompatibility ? "true" : "false");
    text += std::string("; metalCompatibility = ") + (metalCompatibility ? "true" : "false") + "}";
    return text;
}

foundation::Result<std::shared_ptr<PixelBufferPool>> makePixelBufferPool(const PixelBufferAttributes& attributes) {
    constexpr std::size_t bytesPerPixel = foundation::bytesPerPixel;
    if (attributes.pixelFormatType != pixelFormat32BGRA) {
        return writerError(WriterErrorCode::InvalidAttributes,
                           "Pixel buffers of format " + std::to_string(attributes.pixelFormatType) +
                               " are not supported; only 32-bit BGRA (" + std::to_string(pixelFormat32BGRA) + ") is.");
    }
    if (attributes.width < 1 || attributes.height < 1) {
        return writerError(WriterErrorCode::InvalidAttributes,
                           "Pixel buffers of " + std::to_string(attributes.width) + "x" +
                               std::to_string(attributes.height) +
                               " pixels cannot be made: width and height must be at least 1.");
    }
    const auto width = static_cast<std::uint64_t>(attributes.width);
    const auto height = static_cast<std::uint64_t>(attributes.height);
    const std::string tooLarge = "Pixel buffers of " + std::to_string(attributes.width) + "x" +
                                 std::to_string(attributes.height) + " pixels are too large to be made.";
    // Each dimension is bounded on its own before the row size and the total are multiplied out.
    if (width > maxPixelBufferBytes / bytesPerPixel || height > maxPixelBufferBytes) {
        return writerError(WriterErrorCode::InvalidAttributes, tooLarge);
    }
    // Rounds the row up to a multiple of rowAlignment. At 4 bytes a pixel, a width of 1000 needs
    // 4000 bytes and gets 4032, which is 63 × 64.
    const std::uint64_t bytesPerRow = (width * bytesPerPixel + rowAlignment - 1) / rowAlignment * rowAlignment;
    // The limit applies to the padded rows times the height.
    if (bytesPerRow * height > maxPixelBufferBytes) {
        return writerError(WriterErrorCode::InvalidAttributes, tooLarge);
    }
    return std::shared_ptr<PixelBufferPool>(new PixelBufferPool(attributes, static_cast<std::size_t>(bytesPerRow)));
}

} // namespace marvolen::media
