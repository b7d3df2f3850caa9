#pragma once
#ifndef MARVOLEN_MEDIA_INTERNAL
#error "internal to platform/media"
#endif
// Converts BGRA pixel buffers to 8-bit 4:2:0 (YUV420P) frames with the BT.709 matrix, full-range
// RGB to limited-range YUV, the chroma of each pixel pair averaged and filtered down the rows with a
// bicubic kernel. The conversion runs in slices on a few threads of libswscale's own.
// Each converted frame is a new reference-counted frame whose memory comes from the converter's pool and
// goes back to it when the frame's last reference is dropped, so converting allocates no frame memory
// once as many frames as are ever alive at once have been made. Not thread-safe: one thread converts;
// the frames it makes may be released on any thread.

#include "platform/foundation/Result.h"
#include "platform/media/internal/FFmpegHandles.h"
#include "platform/media/PixelBuffer.h"

namespace marvolen::media {

class FrameConverter {
public:
    [[nodiscard]] static foundation::Result<std::unique_ptr<FrameConverter>> create(int width, int height);

    // Converts the buffer (which must be width x height BGRA) into a new frame.
    [[nodiscard]] foundation::Result<FramePtr> convert(PixelBuffer& buffer);

private:
    FrameConverter(SwsContextPtr context, FramePtr source, BufferPoolPtr pool, int width, int height)
        : context_(std::move(context)), source_(std::move(source)), pool_(std::move(pool)), width_(width),
          height_(height) {}

    SwsContextPtr context_;
    FramePtr source_; // describes the buffer's memory while it is converted
    BufferPoolPtr pool_;
    int width_;
    int height_;
};

} // namespace marvolen::media
