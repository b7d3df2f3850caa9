// Files written through the real writer, decoded again with libavformat and libavcodec.

#include "MediaTestSupport.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace marvolen::media::testing {
namespace {

// Above this the decoded frame is its source up to coding noise; the wrong colour matrix (BT.601 for
// BT.709) or a frame out of place falls well below it.
constexpr double minimumPsnr = 35.0;

// Below this size a pattern is all colour edges, which 4:2:0 chroma cannot carry; only solid frames are used.
constexpr int smallestPatternSide = 32;

// Distinct frames: saturated solid colours (where the colour matrix matters most) between patterns.
std::vector<Frame> sourceFrames(int width, int height, int count) {
    std::vector<Frame> frames;
    const std::uint8_t solids[][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {0, 255, 255}, {255, 0, 255}};
    const bool patterns = width >= smallestPatternSide && height >= smallestPatternSide;
    for (int k = 0; k < count; ++k) {
        if (k % 2 == 0 || !patterns) {
            const auto* c = solids[(patterns ? k / 2 : k) % 5];
            frames.push_back(solidFrame(width, height, c[0], c[1], c[2]));
        } else {
            frames.push_back(patternFrame(width, height, k));
        }
    }
    return frames;
}

struct OutputCase {
    FileType fileType;
    int fps;
    int width;
    int height;
    int frames;
    const char* brand;
};

class WrittenFile : public ::testing::TestWithParam<OutputCase> {};

// Test that the file has the asked container, H.264 High 4:2:0 BT.709 limited, every frame at k/fps
// exactly (the first at 0 despite B-frames), and each frame's pixels.
TEST_P(WrittenFile, DecodesToTheFramesAppended) {
    const OutputCase c = GetParam();
    TempDir folder;
    const std::string path = folder.file(c.fileType == FileType::MPEG4 ? "out.mp4" : "out.mov");
    const std::vector<Frame> frames = sourceFrames(c.width, c.height, c.frames);

    const WriteOutcome outcome = writeFrames(path, c.fileType, c.width, c.height, c.fps, frames);
    ASSERT_TRUE(outcome.started);
    ASSERT_EQ(outcome.status, 2) << (outcome.error ? outcome.error->localizedDescription() : "");
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(outcome.appended, c.frames);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{path.substr(path.rfind('/') + 1)}) << "a hidden file is left";

    const VideoInfo video = probeVideo(path);
    EXPECT_EQ(video.majorBrand, c.brand);
    EXPECT_EQ(video.codecName, "h264");
    EXPECT_EQ(video.profileName, "High");
    EXPECT_EQ(video.pixelFormat, "yuv420p");
    EXPECT_EQ(video.width, c.width);
    EXPECT_EQ(video.height, c.height);
    EXPECT_EQ(video.colorPrimaries, "bt709");
    EXPECT_EQ(video.colorTransfer, "bt709");
    EXPECT_EQ(video.colorSpace, "bt709");
    EXPECT_EQ(video.colorRange, "tv");
    const auto& box = video.colourBox;
    ASSERT_TRUE(box) << "no colour box in the sample description";
    EXPECT_EQ(box->primaries, AVCOL_PRI_BT709);
    EXPECT_EQ(box->transfer, AVCOL_TRC_BT709);
    EXPECT_EQ(box->matrix, AVCOL_SPC_BT709);
    if (box->fullRange) {
        EXPECT_FALSE(*box->fullRange);
    }

    ASSERT_EQ(video.frames.size(), static_cast<std::size_t>(c.frames));
    for (int k = 0; k < c.frames; ++k) {
        const DecodedFrame& frame = video.frames[static_cast<std::size_t>(k)];
        // pts * num / den == k / fps, compared in integers.
        EXPECT_EQ(frame.pts * frame.timeBaseNum * c.fps, std::int64_t{k} * frame.timeBaseDen)
            << "frame " << k << " at " << frame.pts << " * " << frame.timeBaseNum << "/" << frame.timeBaseDen;
        const double quality = psnr(frame, toRgba(frames[static_cast<std::size_t>(k)]));
        EXPECT_GE(quality, minimumPsnr) << "frame " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    ContainersAndRates, WrittenFile,
    ::testing::Values(OutputCase{FileType::MPEG4, 30, 96, 64, 10, "isom"},
                      OutputCase{FileType::QuickTimeMovie, 30, 96, 64, 10, "qt  "},
                      OutputCase{FileType::MPEG4, 24, 96, 64, 10, "isom"},
                      OutputCase{FileType::QuickTimeMovie, 25, 96, 64, 10, "qt  "},
                      OutputCase{FileType::MPEG4, 60, 96, 64, 10, "isom"},
                      OutputCase{FileType::MPEG4, 1, 96, 64, 6, "isom"},
                      // Even sizes that are not multiples of 16 keep their size: nothing is cropped or padded.
                      OutputCase{FileType::MPEG4, 30, 98, 34, 4, "isom"},
                      OutputCase{FileType::QuickTimeMovie, 30, 2, 2, 3, "qt  "}),
    [](const auto& testInfo) {
        const OutputCase& c = testInfo.param;
        return std::string(c.fileType == FileType::MPEG4 ? "mp4" : "mov") + "_" + std::to_string(c.fps) + "fps_" +
               std::to_string(c.width) + "x" + std::to_string(c.height);
    });

// Test that a writer finished without frames still completes, with a file in place.
TEST(WrittenFileEdges, NoFramesStillCompletes) {
    TempDir folder;
    const std::string path = folder.file("empty.mp4");
    const WriteOutcome outcome = writeFrames(path, FileType::MPEG4, 64, 64, 30, {});
    ASSERT_EQ(outcome.status, 2) << (outcome.error ? outcome.error->localizedDescription() : "");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"empty.mp4"});
}

} // namespace
} // namespace marvolen::media::testing
