/*
 * Converts a decoded frame into a caller-owned packed RGB24 buffer through one cached libswscale
 * context. convert rebuilds that context whenever the frame's size, pixel format, matrix tag or
 * range tag differs from what it was built for.
 */
#include "testing/video/RgbConverter.h"

#include <stdexcept>

namespace marvolen::testing {

void RgbConverter::convert(const AVFrame& f, std::vector<std::uint8_t>& rgb) {
    if (!sws_ || f.width != width_ || f.height != height_ || f.format != format_ || f.colorspace != matrix_ ||
        f.color_range != range_) {
        sws_.reset(sws_getContext(f.width, f.height, static_cast<AVPixelFormat>(f.format), f.width, f.height,
                                  AV_PIX_FMT_RGB24, swsFlags_, nullptr, nullptr, nullptr));
        if (!sws_) throw std::runtime_error("sws_getContext failed");
        // Any matrix tag but BT.709, unspecified included, falls back to BT.601, and only a JPEG
        // range tag counts as full range.
        const int matrix = f.colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_ITU601;
        const int fullRange = f.color_range == AVCOL_RANGE_JPEG ? 1 : 0;
        // The last three arguments hold brightness at 0 and contrast and saturation at 1.0 in
        // libswscale's 16.16 fixed point, so only the matrix and range shape the colours.
        if (sws_setColorspaceDetails(sws_.get(), sws_getCoefficients(matrix), fullRange,
                                     sws_getCoefficients(SWS_CS_ITU709), 1, 0, 1 << 16, 1 << 16) < 0) {
            throw std::runtime_error("sws_setColorspaceDetails failed");
        }
        width_ = f.width;
        height_ = f.height;
        format_ = f.format;
        matrix_ = f.colorspace;
        range_ = f.color_range;
    }
    // Widened before multiplying so large sizes cannot overflow int; 64 x 48 gives 9216 bytes.
    rgb.resize(static_cast<std::size_t>(f.width) * f.height * 3);
    std::uint8_t* dst[1] = {rgb.data()};
    int dstStride[1] = {f.width * 3};
    sws_scale(sws_.get(), f.data, f.linesize, 0, f.height, dst, dstStride);
}

} // namespace marvolen::testing
