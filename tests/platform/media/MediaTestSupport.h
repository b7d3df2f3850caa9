#pragma once
// Fixtures for the media tests: frames written through the public writer as the encoder drives it.

#include "platform/media/AssetWriter.h"
#include "platform/media/PixelBuffer.h"
#include "tests/support/TempDir.h"
#include "tests/support/VideoProbe.h"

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

// Written files are read back with the shared decoder.
using marvolen::testing::DecodedFrame;
using marvolen::testing::probeVideo;
using marvolen::testing::psnr;
using marvolen::testing::VideoInfo;

// The frame's pixels as red, green, blue, alpha, for comparing against decoded frames.
marvolen::testing::RgbaImage toRgba(const Frame& frame);

} // namespace marvolen::media::testing
