#include "platform/media/PixelBuffer.h"

#include "platform/media/MediaErrors.h"

#include <cstdlib>
#include <cstdint>
#include <mutex>
#include <vector>

namespace marvolen::media {
namespace {

struct FreeMemory {
    void operator()(void* memory) const { std::free(memory); }
};

// Zeroed memory whose start is aligned to rowAlignment. It comes from calloc, which leaves memory that
// the kernel has just mapped (and so already cleared) alone instead of clearing it a second time.
class AlignedMemory {
public:
    static AlignedMemory zeroed(std::size_t size) {
        AlignedMemory memory;
        if (size > SIZE_MAX - rowAlignment) return memory;
        memory.block_.reset(std::calloc(size + rowAlignment, 1));
        if (memory.block_) {
            const auto address = reinterpret_cast<std::uintptr_t>(memory.block_.get());
            memory.start_ = static_cast<std::uint8_t*>(memory.block_.get()) +
                            (rowAlignment - address % rowAlignment) % rowAlignment;
        }
        return memory;
    }

    std::uint8_t* get() const { return start_; }
    explicit operator bool() const { return start_ != nullptr; }

private:
    std::unique_ptr<void, FreeMemory> block_;
    std::uint8_t* start_ = nullptr;
};

class MemoryPixelBuffer final : public PixelBuffer {
public:
    MemoryPixelBuffer(const PixelBufferAttributes& attributes, std::size_t bytesPerRow, AlignedMemory memory)
        : width_(attributes.width), height_(attributes.height), format_(attributes.pixelFormatType),
          bytesPerRow_(bytesPerRow), memory_(std::move(memory)) {}

    std::int64_t width() const override { return width_; }
    std::int64_t height() const override { return height_; }
    std::uint32_t pixelFormatType() const override { return format_; }
    std::size_t bytesPerRow() const override { return bytesPerRow_; }
    void lockBaseAddress(LockFlags) override {}
    void unlockBaseAddress(LockFlags) override {}
    std::uint8_t* baseAddress() override { return memory_.get(); }

private:
    std::int64_t width_;
    std::int64_t height_;
    std::uint32_t format_;
    std::size_t bytesPerRow_;
    AlignedMemory memory_;
};

// The pool's state, shared with the deleters of the buffers it handed out so that a released buffer can
// find its way back (or free itself when the pool is gone).
class PoolState {
public:
    PoolState(PixelBufferAttributes attributes, std::size_t bytesPerRow)
        : attributes_(attributes), bytesPerRow_(bytesPerRow) {}

    const PixelBufferAttributes& attributes() const { return attributes_; }
    std::size_t bytesPerRow() const { return bytesPerRow_; }

    std::unique_ptr<MemoryPixelBuffer> takeFree() {
        std::lock_guard lock(mutex_);
        if (free_.empty()) {
            return nullptr;
        }
        auto buffer = std::move(free_.back());
        free_.pop_back();
        return buffer;
    }

    std::size_t freeCount() const {
        std::lock_guard lock(mutex_);
        return free_.size();
    }

    void giveBack(std::unique_ptr<MemoryPixelBuffer> buffer) {
        std::lock_guard lock(mutex_);
        if (free_.size() < maxFreePixelBuffers) {
            free_.push_back(std::move(buffer));
        }
    }

private:
    const PixelBufferAttributes attributes_;
    const std::size_t bytesPerRow_;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<MemoryPixelBuffer>> free_;
};

class MemoryPixelBufferPool final : public PixelBufferPool {
public:
    MemoryPixelBufferPool(const PixelBufferAttributes& attributes, std::size_t bytesPerRow)
        : state_(std::make_shared<PoolState>(attributes, bytesPerRow)) {}

    PixelBufferRef createPixelBuffer() override {
        std::unique_ptr<MemoryPixelBuffer> buffer = state_->takeFree();
        if (!buffer) {
            const std::size_t size = state_->bytesPerRow() * static_cast<std::size_t>(state_->attributes().height);
            // A new buffer starts as transparent black, never as whatever the memory held before: frames
            // are composited over a buffer's content.
            AlignedMemory memory = AlignedMemory::zeroed(size);
            if (!memory) {
                return nullptr;
            }
            buffer =
                std::make_unique<MemoryPixelBuffer>(state_->attributes(), state_->bytesPerRow(), std::move(memory));
        }
        std::weak_ptr<PoolState> pool = state_;
        return PixelBufferRef(buffer.release(), [pool](PixelBuffer* released) {
            std::unique_ptr<MemoryPixelBuffer> owned(static_cast<MemoryPixelBuffer*>(released));
            if (auto state = pool.lock()) {
                state->giveBack(std::move(owned));
            }
        });
    }

    const PixelBufferAttributes& attributes() const override { return state_->attributes(); }
    std::size_t freeBufferCount() const override { return state_->freeCount(); }

    std::string description() const override {
        return "PixelBufferPool {attributes = " + state_->attributes().description() +
               "; bytesPerRow = " + std::to_string(state_->bytesPerRow()) + "}";
    }

private:
    std::shared_ptr<PoolState> state_;
};

} // namespace

std::string PixelBufferAttributes::description() const {
    std::string text = "{pixelFormatType = " + std::to_string(pixelFormatType);
    if (pixelFormatType == kPixelFormat32BGRA) {
        text += " (BGRA)";
    }
    text += "; width = " + std::to_string(width) + "; height = " + std::to_string(height);
    if (ioSurfaceProperties) {
        text += "; ioSurfaceProperties = {}";
    }
    text += std::string("; openGLCompatibility = ") + (openGLCompatibility ? "true" : "false");
    text += std::string("; metalCompatibility = ") + (metalCompatibility ? "true" : "false") + "}";
    return text;
}

foundation::Result<std::shared_ptr<PixelBufferPool>> makePixelBufferPool(const PixelBufferAttributes& attributes) {
    constexpr std::size_t kBytesPerPixel = 4;
    if (attributes.pixelFormatType != kPixelFormat32BGRA) {
        return writerError(WriterErrorCode::InvalidAttributes,
                           "Pixel buffers of format " + std::to_string(attributes.pixelFormatType) +
                               " are not supported; only 32-bit BGRA (" + std::to_string(kPixelFormat32BGRA) + ") is.");
    }
    if (attributes.width < 1 || attributes.height < 1) {
        return writerError(WriterErrorCode::InvalidAttributes,
                           "Pixel buffers of " + std::to_string(attributes.width) + "x" +
                               std::to_string(attributes.height) +
                               " pixels cannot be made: width and height must be at least 1.");
    }
    const auto width = static_cast<std::uint64_t>(attributes.width);
    const auto height = static_cast<std::uint64_t>(attributes.height);
    if (width > maxPixelBufferBytes / kBytesPerPixel || height > maxPixelBufferBytes) {
        return writerError(WriterErrorCode::InvalidAttributes, "Pixel buffers of " + std::to_string(attributes.width) +
                                                                   "x" + std::to_string(attributes.height) +
                                                                   " pixels are too large to be made.");
    }
    const std::uint64_t bytesPerRow = (width * kBytesPerPixel + rowAlignment - 1) / rowAlignment * rowAlignment;
    if (bytesPerRow * height > maxPixelBufferBytes) {
        return writerError(WriterErrorCode::InvalidAttributes, "Pixel buffers of " + std::to_string(attributes.width) +
                                                                   "x" + std::to_string(attributes.height) +
                                                                   " pixels are too large to be made.");
    }
    return std::shared_ptr<PixelBufferPool>(
        std::make_shared<MemoryPixelBufferPool>(attributes, static_cast<std::size_t>(bytesPerRow)));
}

} // namespace marvolen::media
