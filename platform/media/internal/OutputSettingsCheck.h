#pragma once
#ifndef MARVOLEN_MEDIA_INTERNAL
#error "internal to platform/media"
#endif
// Whether a video input's settings describe frames the writer can encode. H.264 with 4:2:0
// chroma carries only even widths and heights, and level 6.2 (the highest) at most 139264 macroblocks a
// frame and 16384 pixels a side; an odd or oversized frame is refused, never cropped or padded.

#include "platform/foundation/Result.h"
#include "platform/media/VideoOutputSettings.h"

#include <cstdint>

namespace marvolen::media {

// H.264 level 6.2's MaxFS: macroblocks of 16x16 pixels in one frame.
inline constexpr std::int64_t maxMacroblocksPerFrame = 139264;
// The longest side the writer accepts, in pixels.
inline constexpr std::int64_t maxFrameSide = 16384;

// Success when the settings can be encoded, else the error (InvalidSettings or InvalidFrameSize).
[[nodiscard]] foundation::Result<void> checkOutputSettings(const VideoOutputSettings& settings);

} // namespace marvolen::media
