#pragma once
// Appends pixel buffers to a video writer input. Its pool of buffers with the given attributes exists only
// once the input's writer has started writing; before that pixelBufferPool() is null.

#include "platform/media/AssetWriterInput.h"
#include "platform/media/PixelBuffer.h"
#include "platform/media/Time.h"

#include <memory>
#include <string>

namespace marvolen::media {

class PixelBufferAdaptor {
public:
    static std::shared_ptr<PixelBufferAdaptor> create(std::shared_ptr<AssetWriterInput> input,
                                                      const PixelBufferAttributes& sourcePixelBufferAttributes);

    virtual ~PixelBufferAdaptor() = default;

    virtual std::shared_ptr<PixelBufferPool> pixelBufferPool() const = 0;

    // Hands the buffer to the writer with its presentation time and returns once it is queued; the
    // caller must not write into the buffer afterwards. False when the writer does not take it (not
    // writing, finishing, finished, failed); a frame that makes the writer fail also answers false: a
    // buffer that does not match the input's settings, a time that is invalid, before the session's start
    // or not after the previous frame's. When the queue is full (the caller did not wait for
    // isReadyForMoreMediaData) the call waits for room rather than drop the frame.
    virtual bool appendPixelBuffer(PixelBufferRef buffer, Time presentationTime) = 0;

    virtual std::string description() const = 0;
};

} // namespace marvolen::media
