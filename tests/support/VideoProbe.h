#pragma once
// Decodes a written video file with libavformat/libavcodec for tests: container, codec, size, colour
// tags, and every frame's time stamp and pixels (converted back to 8-bit RGB with the stream's matrix).

#include "tests/support/PngFixture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace marvolen::testing {

struct DecodedFrame {
    std::int64_t pts = 0;       // in the stream's time base
    std::int64_t timeBaseNum = 1;
    std::int64_t timeBaseDen = 1;
    int width = 0;
    std::vector<std::uint8_t> rgb; // width * height * 3

    const std::uint8_t* rgbAt(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }

    // Whether the frame is presented at exactly k / fps seconds.
    bool isAt(std::int64_t k, std::int64_t fps) const { return pts * timeBaseNum * fps == k * timeBaseDen; }
    double seconds() const { return static_cast<double>(pts) * timeBaseNum / timeBaseDen; }
};

struct VideoInfo {
    std::string formatName;  // libavformat's demuxer name, "mov,mp4,m4a,3gp,3g2,mj2" for both containers
    std::string majorBrand;  // "isom" for MPEG-4, "qt  " for QuickTime
    std::string codecName;   // "h264"
    std::string profileName; // "High"
    std::string pixelFormat; // "yuv420p"
    std::string colorSpace, colorPrimaries, colorTransfer, colorRange;
    int width = 0;
    int height = 0;
    std::vector<DecodedFrame> frames;
};

// Throws std::runtime_error when the file cannot be opened or decoded.
VideoInfo probeVideo(const std::string& path);

// Peak signal-to-noise ratio in dB of a decoded frame against the expected RGB of an RGBA image (alpha
// ignored). Infinity for identical pixels.
double psnr(const DecodedFrame& frame, const RgbaImage& expected);

} // namespace marvolen::testing
