/*
 * Checks a video input's settings in a fixed order: the codec first, then whether the frame size
 * is positive, even and not oversized. The first rule that fails becomes a writer error, and every
 * size error's message begins with the size, such as "Invalid frame size 1921x1080: ".
 */
#include "platform/media/internal/OutputSettingsCheck.h"

#include "platform/media/internal/MediaErrors.h"

namespace marvolen::media {
namespace {

// An H.264 macroblock is 16x16 pixels, so partial blocks at the edges count as whole ones.
constexpr std::int64_t macroblockSide = 16;

std::string sizeText(const VideoOutputSettings& settings) {
    return std::to_string(settings.width) + "x" + std::to_string(settings.height);
}

} // namespace

foundation::Result<void> checkOutputSettings(const VideoOutputSettings& settings) {
    if (settings.codec != AVVideoCodecTypeH264) {
        return writerError(WriterErrorCode::InvalidSettings,
                           "The codec \"" + settings.codec + "\" is not supported; the writer encodes only H.264 (\"" +
                               std::string(AVVideoCodecTypeH264) + "\").");
    }
    const std::string prefix = "Invalid frame size " + sizeText(settings) + ": ";
    if (settings.width < 1 || settings.height < 1) {
        return writerError(WriterErrorCode::InvalidFrameSize, prefix + "width and height must be at least 1 pixel.");
    }
    // 4:2:0 chroma halves each side, so 1921x1080 is refused here.
    if (settings.width % 2 != 0 || settings.height % 2 != 0) {
        return writerError(WriterErrorCode::InvalidFrameSize,
                           prefix + "H.264 with 4:2:0 chroma needs an even width and an even height.");
    }
    // The sides are checked first so that the macroblock count cannot overflow.
    const bool sideTooLong = settings.width > maxFrameSide || settings.height > maxFrameSide;
    // Rounded up to whole macroblocks, 1920x1080 gives 120 x 68 = 8160 blocks. 16384x16384 passes
    // the side test but gives 1024 x 1024, far over the limit.
    if (sideTooLong || ((settings.width + macroblockSide - 1) / macroblockSide) *
                               ((settings.height + macroblockSide - 1) / macroblockSide) >
                           maxMacroblocksPerFrame) {
        return writerError(WriterErrorCode::InvalidFrameSize,
                           prefix + "beyond H.264 level 6.2, which allows at most " + std::to_string(maxFrameSide) +
                               " pixels a side and " + std::to_string(maxMacroblocksPerFrame) +
                               " macroblocks a frame.");
    }
    return {};
}

} // namespace marvolen::media
