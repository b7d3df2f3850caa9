#pragma once
// Fixtures for the media tests: frames written through the public writer as the
// encoder drives it, and a decoder that reads a written file back with libavformat and libavcodec.

#include "platform/media/AssetWriter.h"
#include "platform/media/PixelBuffer.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace marvolen::media::testing {

using marvolen::testing::TempDir;

// A source frame: BGRA pixels, tightly packed rows.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgra;
};

// A frame of one colour, and one with a colour block on a smooth gradient (distinct per index).
Frame solidFrame(int width, int height, std::uint8_t blue, std::uint8_t green, std::uint8_t red);
Frame patternFrame(int width, int height, int index);
// Pseudo-random pixels that no encoder can shrink much.
Frame noiseFrame(int width, int height, unsigned seed);

// Copies a frame into a pixel buffer, row by row at the buffer's stride.
void fillBuffer(PixelBuffer& buffer, const Frame& frame);

struct WriteOutcome {
    bool started = false;
    int appended = 0; // appends that answered true
    int status = 0;   // the writer's status after finishing
    std::optional<foundation::Error> error;
    int handlerCalls = 0;
};

// Writes frames at k/fps through the public API, waiting for readiness every 2 ms (and stopping when
// the writer fails), then finishes and waits for the handler.
WriteOutcome writeFrames(const std::string& path, FileType fileType, int width, int height, int fps,
                         const std::vector<Frame>& frames);
// The same with a presentation time of the caller's for each frame.
WriteOutcome writeFramesAt(const std::string& path, FileType fileType, int width, int height,
                           const std::vector<Frame>& frames, const std::vector<Time>& times);

struct DecodedFrame {
    std::int64_t pts = 0;
    Frame bgra; // converted back with BT.709, limited range
};

struct DecodedVideo {
    std::string majorBrand;
    std::string formatName;
    int codecId = 0;
    int profile = 0;
    int pixelFormat = 0;
    int width = 0;
    int height = 0;
    int colorPrimaries = 0;
    int colorTransfer = 0;
    int colorSpace = 0;
    int colorRange = 0;
    int timeBaseNum = 0;
    int timeBaseDen = 0;
    std::vector<DecodedFrame> frames;
};

// Decodes every frame of the file's video track; fails the current test when the file cannot be read.
DecodedVideo decodeVideo(const std::string& path);

// PSNR in dB of b against a over the blue, green and red bytes; infinity when equal.
double psnr(const Frame& a, const Frame& b);

// The colour box of the file's sample description: its kind ("nclx" or "nclc") and the three codes.
struct ColourBox {
    std::string kind;
    int primaries = 0;
    int transfer = 0;
    int matrix = 0;
    std::optional<bool> fullRange; // nclx only
};
std::optional<ColourBox> findColourBox(const std::string& path);

} // namespace marvolen::media::testing
