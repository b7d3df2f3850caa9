// End-to-end tests of "encode": called through the module call path as a script would, the written file
// decoded and checked against the source frames.

#include "modules/image-sequence-encoder/ExpoImageSequenceEncoderModule.h"
#include "platform/foundation/Log.h"
#include "platform/modules-core/ModuleCall.h"
#include "tests/support/FrameColour.h"
#include "tests/support/PngFixture.h"
#include "tests/support/ScopedLogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/VideoProbe.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <future>

namespace marvolen::encoder {
namespace {

using modules::Value;
using modules::ValueMap;
using testing::RgbaImage;
using testing::TempDir;

constexpr double minimumPsnr = 35.0;

// Builds the module with an empty weak AppContext, looks "encode" up in its definition and blocks
// until the async call settles. On success the value is the output path as a text. The lookup
// result is dereferenced directly, so every test here relies on "encode" being defined.
foundation::Result<Value> callEncode(const ValueMap& options) {
    const ExpoImageSequenceEncoderModule module{std::weak_ptr<modules::AppContext>{}};
    const modules::ModuleDefinition definition = module.definition();
    return modules::callAsyncFunctionAndWait(*definition.findAsyncFunction("encode"), {Value(options)});
}

// Sizes and rate go in as doubles, the way a script's numbers arrive; readEncoderParams then cuts
// them to integers.
ValueMap options(const std::string& folder, int fps, int width, int height, const std::string& output) {
    return ValueMap{{"folder", folder}, {"fps", double(fps)}, {"width", double(width)}, {"height", double(height)},
                    {"output", output}};
}

// Writes count pattern frames as frame000.png, frame001.png and so on. The three-digit padding
// keeps name order equal to index order, so the returned images line up with the decoded frames by
// index. The third writePng argument alternates between true and false from one frame to the next.
std::vector<RgbaImage> writeFrames(const std::filesystem::path& folder, int count, std::uint32_t w, std::uint32_t h) {
    std::filesystem::create_directories(folder);
    std::vector<RgbaImage> frames;
    for (int i = 0; i < count; ++i) {
        frames.push_back(testing::patternFrame(w, h, i));
        char name[32];
        std::snprintf(name, sizeof name, "frame%03d.png", i);
        testing::writePng(folder / name, frames.back(), i % 2 == 0);
    }
    return frames;
}

struct ContainerCase {
    // Expected results for one container case. extension names the output file, and majorBrand is
    // what the probe must report for the written file.
    std::string container; // empty: option absent
    int fps;
    std::string extension;
    std::string majorBrand;
};

class EncodeContainerTest : public ::testing::TestWithParam<ContainerCase> {};

// Test that a folder of frames becomes an H.264 file of the asked container with every frame at k/fps.
TEST_P(EncodeContainerTest, WritesEveryFrameAtItsTime) {
    const ContainerCase& c = GetParam();
    TempDir dir;
    const auto frames = writeFrames(dir / "frames", 6, 64, 48);
    // Options are built at the same 64x48 as the frames, so this case tests timing and format, not
    // scaling.
    ValueMap o = options((dir / "frames").string(), c.fps, 64, 48, (dir / ("out." + c.extension)).string());
    // The container is set only when non-empty, so the first case covers the absent option.
    if (!c.container.empty()) o["container"] = c.container;

    foundation::ScopedLogCapture capture;
    foundation::Result<Value> result = callEncode(o);
    ASSERT_TRUE(result) << result.error().localizedDescription();
    // The promise resolves with the output path exactly as it was given.
    EXPECT_EQ(*result.value().asString(), (dir / ("out." + c.extension)).string());

    const testing::VideoInfo video = testing::probeVideo(*result.value().asString());
    EXPECT_EQ(video.majorBrand, c.majorBrand);
    EXPECT_EQ(video.codecName, "h264");
    EXPECT_EQ(video.profileName, "High");
    EXPECT_EQ(video.pixelFormat, "yuv420p");
    EXPECT_EQ(video.colorSpace, "bt709");
    EXPECT_EQ(video.colorRange, "tv");
    EXPECT_EQ(video.width, 64);
    EXPECT_EQ(video.height, 48);
    // This is an ASSERT rather than an EXPECT so that frames[k] and video.frames[k] below stay in
    // range.
    ASSERT_EQ(video.frames.size(), frames.size());
    for (std::size_t k = 0; k < frames.size(); ++k) {
        // Frame k must sit at k/fps seconds; for example, at 24 fps frame 3 is at 0.125 s.
        EXPECT_TRUE(video.frames[k].isAt(static_cast<std::int64_t>(k), c.fps)) << "frame " << k << " at "
                                                                               << video.frames[k].seconds();
        EXPECT_GE(testing::psnr(video.frames[k], frames[k]), minimumPsnr) << "frame " << k;
    }
}

// "MOV" is lower-cased to mov and yields the QuickTime brand. "webm" is written to an .mp4 path,
// and the test expects an isom file at 1 fps. Test names use fps alone, which works because every
// case has a different rate.
INSTANTIATE_TEST_SUITE_P(Containers, EncodeContainerTest,
                         ::testing::Values(ContainerCase{"", 30, "mp4", "isom"},
                                           ContainerCase{"MOV", 24, "mov", "qt  "},
                                           ContainerCase{"mp4", 25, "mp4", "isom"},
                                           ContainerCase{"webm", 1, "mp4", "isom"}),
                         [](const auto& testInfo) { return "fps" + std::to_string(testInfo.param.fps); });

// Test the order of names and that other entries neither become frames nor shift the times.
TEST(EncodeVideo, OrdersNamesAndSkipsOtherEntries) {
    TempDir dir;
    // There are four distinct solid colours, one per expected frame slot.
    const auto frames = std::vector<RgbaImage>{RgbaImage::filled(32, 32, 250, 10, 10),
                                               RgbaImage::filled(32, 32, 10, 250, 10),
                                               RgbaImage::filled(32, 32, 10, 10, 250),
                                               RgbaImage::filled(32, 32, 240, 240, 20)};
    std::filesystem::create_directory(dir / "f");
    // Files are written out of order on purpose. The expected log order is a.png, A.PNG, b.png,
    // frame2.png, frame10.png, then notes.txt. That order ignores case and compares digit runs as
    // numbers, so frame2 comes before frame10.
    testing::writePng(dir / "f" / "frame10.png", frames[3]);
    testing::writePng(dir / "f" / "b.png", frames[1]);
    testing::writePng(dir / "f" / "frame2.png", frames[2]);
    testing::writePng(dir / "f" / "a.png", frames[0]);
    std::ofstream(dir / "f" / "notes.txt") << "not a frame";
    // The log still lists A.PNG among the six files found, but no frame is made from it. Neither
    // is one made from notes.txt, so the four frames keep the contiguous times k/10.
    testing::writePng(dir / "f" / "A.PNG", frames[3]); // not ".png": skipped

    foundation::ScopedLogCapture capture;
    // The folder has a trailing slash. The "Processing frame" line checked below joins it to the
    // name without adding a second slash.
    foundation::Result<Value> result = callEncode(options((dir / "f").string() + "/", 10, 32, 32, (dir / "o.mp4").string()));
    ASSERT_TRUE(result) << result.error().localizedDescription();

    const testing::VideoInfo video = testing::probeVideo((dir / "o.mp4").string());
    ASSERT_EQ(video.frames.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_TRUE(video.frames[k].isAt(static_cast<std::int64_t>(k), 10));
        EXPECT_GE(testing::psnr(video.frames[k], frames[k]), minimumPsnr) << "frame " << k;
    }
    const std::vector<std::string> lines = capture.lines();
    const auto found = std::find(lines.begin(), lines.end(), "🟢 [Encoder] Found 6 files:");
    ASSERT_NE(found, lines.end());
    EXPECT_EQ(std::vector<std::string>(found + 1, found + 7),
              (std::vector<std::string>{"  - a.png", "  - A.PNG", "  - b.png", "  - frame2.png", "  - frame10.png",
                                        "  - notes.txt"}));
    // The frame path is the folder text as passed, slash included, followed by the file name.
    const std::string folderWithSlash = (dir / "f").string() + "/";
    EXPECT_NE(std::find(lines.begin(), lines.end(), "🟢 [Encoder] Processing frame: " + folderWithSlash + "a.png"),
              lines.end());
}

// Fills the half-open rectangle [x0, x1) by [y0, y1), copying the four RGBA bytes into each pixel
// that at(x, y) points to.
void fill(RgbaImage& image, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1,
          std::array<std::uint8_t, 4> rgba) {
    for (std::uint32_t y = y0; y < y1; ++y)
        for (std::uint32_t x = x0; x < x1; ++x) std::copy_n(rgba.data(), 4, image.at(x, y));
}

// Test that a frame of another size and aspect fills the whole frame, stretched, not tiled or letterboxed.
TEST(EncodeVideo, StretchesFramesOverTheWholeSize) {
    TempDir dir;
    std::filesystem::create_directory(dir / "f");
    // The 16x8 source is red on the left half, with its bottom-left quarter (x 0 to 8, y 4 to 8)
    // green, and blue on the right half. Stretched to 64x96 it scales by 4 across and 12 down. Red
    // becomes x<32, y<48; green becomes x<32, y>=48; blue becomes x>=32.
    RgbaImage source = RgbaImage::filled(16, 8, 230, 30, 30);
    fill(source, 8, 0, 16, 8, {30, 30, 230, 255});
    fill(source, 0, 4, 8, 8, {30, 230, 30, 255});
    testing::writePng(dir / "f" / "a.png", source);

    // A 2:1 source goes to a 2:3 output, so letterboxing or tiling would put the wrong colour at
    // the probed points.
    foundation::Result<Value> result = callEncode(options((dir / "f").string(), 30, 64, 96, (dir / "o.mp4").string()));
    ASSERT_TRUE(result) << result.error().localizedDescription();
    const testing::VideoInfo video = testing::probeVideo((dir / "o.mp4").string());
    ASSERT_EQ(video.frames.size(), 1u);
    EXPECT_EQ(video.width, 64);
    EXPECT_EQ(video.height, 96);
    const testing::DecodedFrame& f = video.frames[0];
    // Red top left, green bottom left, blue on the right: each quarter of the source fills a quarter here.
    for (auto [x, y] : {std::pair{2, 2}, {26, 30}, {10, 20}}) EXPECT_TRUE(testing::nearColour(f, x, y, {230, 30, 30}));
    for (auto [x, y] : {std::pair{2, 93}, {26, 66}, {16, 80}}) EXPECT_TRUE(testing::nearColour(f, x, y, {30, 230, 30}));
    for (auto [x, y] : {std::pair{35, 2}, {61, 93}, {50, 48}}) EXPECT_TRUE(testing::nearColour(f, x, y, {30, 30, 230}));
}

// Test that a transparent frame is composited, premultiplied, over what the reused buffer held: the
// earlier frames' red shows through, and is not cleared to a set colour.
TEST(EncodeVideo, CompositesTransparencyOverThePreviousBufferContent) {
    TempDir dir;
    std::filesystem::create_directory(dir / "f");
    // The names f00 to f11 sort before f99, so the overlay is always the last frame encoded.
    constexpr int opaqueFrames = 12;
    for (int i = 0; i < opaqueFrames; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%02d.png", i);
        testing::writePng(dir / "f" / name, RgbaImage::filled(48, 48, 220, 20, 20));
    }
    // The overlay is fully transparent except for an opaque green square at 16 to 32 and a blue
    // quarter at 128 alpha in the bottom-left corner.
    RgbaImage overlay = RgbaImage::filled(48, 48, 0, 0, 0, 0);
    fill(overlay, 16, 16, 32, 32, {20, 220, 20, 255});
    fill(overlay, 0, 32, 16, 48, {20, 20, 220, 128});
    testing::writePng(dir / "f" / "f99.png", overlay);

    foundation::Result<Value> result = callEncode(options((dir / "f").string(), 30, 48, 48, (dir / "o.mp4").string()));
    ASSERT_TRUE(result) << result.error().localizedDescription();
    const testing::VideoInfo video = testing::probeVideo((dir / "o.mp4").string());
    ASSERT_EQ(video.frames.size(), std::size_t{opaqueFrames + 1});
    // This is the decoded overlay frame. At (8, 40) the red channel works out as 20*128/255 +
    // 220*127/255, about 10 + 110 = 120, and blue mirrors it, giving the expected 120, 20, 120.
    const testing::DecodedFrame& f = video.frames.back();
    // These points are alpha 0 in the overlay, so they must still show the red of the earlier
    // frames.
    for (auto [x, y] : {std::pair{3, 3}, {44, 3}, {44, 44}, {24, 8}}) EXPECT_TRUE(testing::nearColour(f, x, y, {220, 20, 20}));
    EXPECT_TRUE(testing::nearColour(f, 24, 24, {20, 220, 20}));
    // Half-transparent blue over red: c = blue * a + red * (1 - a), a = 128 / 255.
    EXPECT_TRUE(testing::nearColour(f, 8, 40, {120, 20, 120}));
}

// Test the log of one whole request, line by line.
TEST(EncodeVideo, LogsTheWholeRequestInOrder) {
    TempDir dir;
    writeFrames(dir / "f", 2, 32, 32);
    const std::string folder = (dir / "f").string();
    const std::string output = (dir / "o.mp4").string();
    std::ofstream(output) << "an earlier output";

    foundation::ScopedLogCapture capture;
    // The folder is given as a file URL with a trailing slash. The log expects it resolved to a
    // plain path without the slash.
    ASSERT_TRUE(callEncode(options("file://" + folder + "/", 30, 32, 32, output)));
    const std::vector<std::string> lines = capture.lines();

    // An entry ending in '*' stands for a line whose tail varies from run to run. It is matched by
    // the prefix before the star, plus at least one more character.
    const std::vector<std::string> expected = {
        "🟢 [Encoder] Detected file URL: file://" + folder + "/",
        "🟢 [Encoder] Not a file URL: " + output,
        "Encoding image sequence at " + folder + " to " + output,
        "🟢 [Encoder] params: EncoderParams(folder: \"" + folder + "\", fps: 30, width: 32, height: 32, output: \"" +
            output + "\", container: \"mp4\")",
        "🟢 [Encoder] p.folder: " + folder,
        "🟢 [Encoder] p.fps: 30",
        "🟢 [Encoder] p.width x height: 32x32",
        "🟢 [Encoder] p.output: " + output,
        "🟢 [Encoder] p.container: mp4",
        "🟢 [Encoder] No pre-existing output file.",
        "🟢 [Encoder] Does output dir exist?",
        "🟢 [Encoder] outputDir: " + dir.str(),
        "✅ [Encoder] Output dir exists: true",
        "🟢 [Encoder] output URL: file://" + output,
        "🟢 [Encoder] output path: " + output,
        "🟢 [Encoder] Writer created with profileLevel: Main_AutoLevel",
        "🟢 [Encoder] Video outputSettings: *",
        "🟢 [Encoder] Created AVAssetWriterInput",
        "🟢 [Encoder] Adding input to writer",
        "🟢 [Encoder] Added writer input",
        "🟢 [Encoder] PixelBufferAdaptor created: *",
        "🟢 [Encoder] PixelBufferAdaptor pool: *",
        "✅ [Encoder] PixelBufferPool created: *",
        "🟢 [Encoder] Found 2 files:",
        "  - frame000.png",
        "  - frame001.png",
        "🟢 [Encoder] Processing frame: " + folder + "/frame000.png",
        "🟢 [Encoder] Appended frame 0 at time: 0.0 s",
        "🟢 [Encoder] Processing frame: " + folder + "/frame001.png",
        "🟢 [Encoder] Appended frame 1 at time: 0.03333333333333333 s",
        "🟢 [Encoder] Marking input as finished",
        "✅ [Encoder] Writer finished with status: 2",
        "✅ [Encoder] Encoding complete: " + output,
    };
    // The counts are compared first, so the index loop below stays within both vectors.
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // For a wildcard entry, the line must start with the prefix and be longer than it.
        if (expected[i].ends_with('*')) {
            EXPECT_TRUE(lines[i].starts_with(expected[i].substr(0, expected[i].size() - 1))) << lines[i];
            EXPECT_GT(lines[i].size(), expected[i].size() - 1) << lines[i];
        } else {
            EXPECT_EQ(lines[i], expected[i]) << "line " << i;
        }
    }
}

// Test that requests started together run side by side and each resolves with its own output.
TEST(EncodeVideo, ConcurrentRequestsResolveIndependently) {
    TempDir dir;
    constexpr int requests = 4;
    // The module and definition live until every future below has been read, so they outlast all
    // four calls.
    const ExpoImageSequenceEncoderModule module{std::weak_ptr<modules::AppContext>{}};
    const modules::ModuleDefinition definition = module.definition();
    // One promise per request, sized before any call. The callbacks capture the vector by
    // reference and index into it, so it must not grow after the loop.
    std::vector<std::promise<foundation::Result<Value>>> settled(requests);
    std::vector<std::future<foundation::Result<Value>>> results;
    for (int i = 0; i < requests; ++i) {
        const std::string folder = (dir / ("f" + std::to_string(i))).string();
        // Request i gets 3 + i frames, so each output's frame count shows it came from its own
        // folder.
        writeFrames(folder, 3 + i, 32, 32);
        results.push_back(settled[i].get_future());
        // The calls are started without waiting. Each callback settles only its own promise,
        // whatever order or thread the requests finish on.
        modules::callAsyncFunction(*definition.findAsyncFunction("encode"),
                                   {Value(options(folder, 30, 32, 32, (dir / ("o" + std::to_string(i) + ".mp4")).string()))},
                                   [&settled, i](foundation::Result<Value> r) { settled[i].set_value(std::move(r)); });
    }
    // Each get() blocks until that request settles.
    for (int i = 0; i < requests; ++i) {
        foundation::Result<Value> r = results[i].get();
        ASSERT_TRUE(r) << r.error().localizedDescription();
        EXPECT_EQ(*r.value().asString(), (dir / ("o" + std::to_string(i) + ".mp4")).string());
        EXPECT_EQ(testing::probeVideo(*r.value().asString()).frames.size(), std::size_t(3 + i));
    }
}

// Bands of saturated colours 11 rows tall, each ramping from black on the left to full strength on the
// right, their edges one row sharp and on odd as well as even rows: where the chroma that 4:2:0 keeps
// depends most on how the converter filters it down the rows.
RgbaImage colourEdges(std::uint32_t width, std::uint32_t height) {
    // Colour band for each 11-row stretch, cycling through six saturated colours.
    constexpr std::array<std::array<int, 3>, 6> bands = {
        {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255}, {0, 255, 255}}};
    RgbaImage image = RgbaImage::filled(width, height, 0, 0, 0);
    for (std::uint32_t y = 0; y < height; ++y) {
        // Row y takes band (y / 11) mod 6. Rows 0 to 10 are red and 11 to 21 green, so the edges
        // fall at rows 11, 22, 33 and so on, odd and even alike.
        const std::array<int, 3>& band = bands[(y / 11) % bands.size()];
        for (std::uint32_t x = 0; x < width; ++x) {
            // Strength ramps from 0 at x = 0 to 255 at x = width - 1. For width 128, x = 64 gives
            // 64*255/127 = 128. The width must be above 1.
            const int strength = static_cast<int>(x * 255 / (width - 1));
            // Only the three colour channels are written; alpha stays as filled.
            for (int c = 0; c < 3; ++c) image.at(x, y)[c] = static_cast<std::uint8_t>(band[c] * strength / 255);
        }
    }
    return image;
}

// Test that sharp colour edges come through the conversion to 4:2:0 as a bicubic chroma filter keeps them.
TEST(EncodeVideo, SharpColourEdgesKeepTheirChroma) {
    // Measured on this fixture: 21.20 dB with a bilinear converter, 21.67 to 21.69 dB with the bicubic one
    // (accurate rounding on); the bar lies between the two.
    constexpr double bilinearFallsShort = 21.45;
    constexpr std::uint32_t width = 128;
    constexpr std::uint32_t height = 96;
    TempDir dir;
    std::filesystem::create_directories(dir / "f");
    const RgbaImage image = colourEdges(width, height);
    // Three identical frames give three separate samples of the same conversion.
    for (int i = 0; i < 3; ++i) testing::writePng(dir / "f" / ("e" + std::to_string(i) + ".png"), image, true);

    foundation::Result<Value> result = callEncode(options((dir / "f").string(), 30, width, height, (dir / "o.mp4").string()));
    ASSERT_TRUE(result) << result.error().localizedDescription();
    const testing::VideoInfo video = testing::probeVideo((dir / "o.mp4").string());
    ASSERT_EQ(video.frames.size(), 3u);
    for (const testing::DecodedFrame& frame : video.frames) {
        // Every decoded frame must clear the bar, not just an average.
        EXPECT_GT(testing::psnr(frame, image), bilinearFallsShort);
    }
}

} // namespace
} // namespace marvolen::encoder
