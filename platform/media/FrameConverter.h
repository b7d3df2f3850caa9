#pragma once
// Internal: converts BGRA pixel buffers to 8-bit 4:2:0 (YUV420P) frames with the BT.709 matrix, full-range
// RGB to limited-range YUV. The conversion runs in slices on a few threads of libswscale's own.
// The converter owns its destination frame and reuses it for every buffer, so converting allocates nothing
// once the first frame is made, as long as the previous frame was released by its reader.

#include "platform/foundation/Result.h"
#include "platform/media/FFmpegHandles.h"
#include "platform/media/PixelBuffer.h"

namespace marvolen::media {

class FrameConverter {
public:
    [[nodiscard]] static foundation::Result<std::unique_ptr<FrameConverter>> create(int width, int height);

    // Converts the buffer (which must be width x height BGRA) into the converter's frame and answers it.
    [[nodiscard]] foundation::Result<AVFrame*> convert(PixelBuffer& buffer);

private:
    FrameConverter(SwsContextPtr context, FramePtr source, FramePtr destination)
        : context_(std::move(context)), source_(std::move(source)), destination_(std::move(destination)) {}

    SwsContextPtr context_;
    FramePtr source_;      // describes the buffer's memory; owns no data
    FramePtr destination_; // YUV420P, reference counted so that the encoder can hold it
};

} // namespace marvolen::media
