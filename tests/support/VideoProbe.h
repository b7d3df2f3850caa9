#pragma once
// Decodes a written video file with libavformat/libavcodec for tests: container, codec, size, colour
// tags (the stream's and the sample description's colour box), and every frame's time stamp and pixels
// (converted back to 8-bit RGB with the frame's matrix and range).

#include "tests/support/PngFixture.h"

#include <cstdint>
#include <optional>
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

// The colour box of a file's sample description: its kind ("nclx" or "nclc") and the three codes
// (numbered as libavutil's AVColorPrimaries, AVColorTransferCharacteristic and AVColorSpace).
struct ColourBox {
    std::string kind;
    int primaries = 0;
    int transfer = 0;
    int matrix = 0;
    std::optional<bool> fullRange; // nclx only
};

struct VideoInfo {
    std::string formatName;  // libavformat's demuxer name, "mov,mp4,m4a,3gp,3g2,mj2" for both containers
    // The brand of the ftyp box that opens the file ("isom" for MPEG-4, "qt  " for QuickTime); empty when
    // the file does not open with one.
    std::string majorBrand;
    std::string codecName;   // "h264"
    std::string profileName; // "High"
    std::string pixelFormat; // "yuv420p"
    std::string colorSpace, colorPrimaries, colorTransfer, colorRange;
    int width = 0;
    int height = 0;
    std::optional<ColourBox> colourBox; // none when the movie box holds no colour box
    std::vector<DecodedFrame> frames;
};

// Throws std::runtime_error when the file cannot be opened or decoded.
VideoInfo probeVideo(const std::string& path);

// Peak signal-to-noise ratio in dB of a decoded frame against the expected RGB of an RGBA image (alpha
// ignored). Infinity for identical pixels.
double psnr(const DecodedFrame& frame, const RgbaImage& expected);

} // namespace marvolen::testing
