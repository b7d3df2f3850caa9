#pragma once
// Appends pixel buffers to a video writer input. Its pool of buffers with the given attributes exists only
// once the input's writer has started writing; before that pixelBufferPool() is null.
//
// All operations may be called from any thread.

#include "platform/foundation/ThreadSafety.h"
#include "platform/media/AssetWriterInput.h"
#include "platform/media/PixelBuffer.h"
#include "platform/media/PixelBufferPool.h"
#include "platform/media/Time.h"

#include <memory>
#include <string>

namespace marvolen::media {

class PixelBufferAdaptor final {
public:
    static std::shared_ptr<PixelBufferAdaptor> create(std::shared_ptr<AssetWriterInput> input,
                                                      const PixelBufferAttributes& sourcePixelBufferAttributes);

    PixelBufferAdaptor(const PixelBufferAdaptor&) = delete;
    PixelBufferAdaptor& operator=(const PixelBufferAdaptor&) = delete;

    std::shared_ptr<PixelBufferPool> pixelBufferPool() const;

    // Hands the buffer to the writer with its presentation time and returns once it is queued; the
    // caller must not write into the buffer afterwards. False when the writer does not take it (not
    // writing, finishing, finished, failed); a frame that makes the writer fail also answers false: a
    // buffer that does not match the input's settings, a time that is invalid, before the session's start
    // or not after the previous frame's. When the queue is full (the caller did not wait for
    // isReadyForMoreMediaData) the call waits for room rather than drop the frame.
    bool appendPixelBuffer(PixelBufferRef buffer, Time presentationTime);

    std::string description() const;

private:
    PixelBufferAdaptor(std::shared_ptr<AssetWriterInput> input, const PixelBufferAttributes& attributes)
        : input_(std::move(input)), attributes_(attributes) {}

    const std::shared_ptr<AssetWriterInput> input_;
    const PixelBufferAttributes attributes_;
    mutable foundation::Mutex mutex_;
    mutable std::shared_ptr<PixelBufferPool> pool_ MARVOLEN_GUARDED_BY(mutex_);
};

} // namespace marvolen::media
