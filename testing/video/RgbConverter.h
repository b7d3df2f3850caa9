#pragma once
// Converts decoded frames back to packed 8-bit RGB with the matrix and range each frame is tagged with:
// BT.709 when tagged so, BT.601 otherwise; limited range unless tagged full. The scaling context is kept
// while the frames' size, format and tags stay the same.

#include "testing/video/LibavOwners.h"

#include <cstdint>
#include <vector>

namespace marvolen::testing {

class RgbConverter {
public:
    // swsFlags: libswscale's SWS_* flags, which choose the chroma interpolation and rounding.
    explicit RgbConverter(int swsFlags) : swsFlags_(swsFlags) {}

    // Fills rgb with width * height * 3 bytes, rows tightly packed. Throws std::runtime_error when
    // libswscale refuses the conversion.
    void convert(const AVFrame& frame, std::vector<std::uint8_t>& rgb);

private:
    int swsFlags_;
    SwsContextOwner sws_;
    int width_ = 0;
    int height_ = 0;
    int format_ = -1;
    AVColorSpace matrix_ = AVCOL_SPC_UNSPECIFIED;
    AVColorRange range_ = AVCOL_RANGE_UNSPECIFIED;
};

} // namespace marvolen::testing
