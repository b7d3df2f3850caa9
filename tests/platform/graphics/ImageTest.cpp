#include "platform/graphics/Image.h"

#include "PngFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace marvolen::graphics {
namespace {

using testing::PngDescription;
using testing::TempDir;

struct Rgba {
    std::uint8_t r, g, b, a;
};

// What the decoder must produce for straight (not premultiplied) colours: premultiplied blue, green, red,
// alpha, each channel round(c * a / 255).
std::vector<std::uint8_t> premultipliedBgra(const std::vector<Rgba>& pixels) {
    std::vector<std::uint8_t> out;
    const auto scale = [](std::uint8_t c, std::uint8_t a) {
        return static_cast<std::uint8_t>(std::lround(c * a / 255.0));
    };
    for (const Rgba& p : pixels) {
        out.insert(out.end(), {scale(p.b, p.a), scale(p.g, p.a), scale(p.r, p.a), p.a});
    }
    return out;
}

// Packs samples, row by row, at the bit depth: sub-byte samples from the most significant bit, 16-bit
// samples big-endian, each row starting on a byte.
std::vector<std::uint8_t> packRows(const std::vector<std::uint16_t>& samples, std::size_t samplesPerRow, int depth) {
    std::vector<std::uint8_t> out;
    for (std::size_t rowStart = 0; rowStart < samples.size(); rowStart += samplesPerRow) {
        int bitsUsed = 8;
        for (std::size_t i = rowStart; i < rowStart + samplesPerRow; ++i) {
            const std::uint16_t s = samples[i];
            if (depth == 16) {
                out.insert(out.end(), {static_cast<std::uint8_t>(s >> 8), static_cast<std::uint8_t>(s)});
            } else {
                if (bitsUsed == 8) {
                    out.push_back(0);
                    bitsUsed = 0;
                }
                bitsUsed += depth;
                out.back() |= static_cast<std::uint8_t>(s << (8 - bitsUsed));
            }
        }
    }
    return out;
}

int channels(std::uint8_t colourType) {
    switch (colourType) {
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: return 2;
    case SPNG_COLOR_TYPE_TRUECOLOR: return 3;
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA: return 4;
    default: return 1;
    }
}

spng_trns greyKey(std::uint16_t grey) {
    spng_trns t{};
    t.gray = grey;
    return t;
}

spng_trns colourKey(std::uint16_t r, std::uint16_t g, std::uint16_t b) {
    spng_trns t{};
    t.red = r;
    t.green = g;
    t.blue = b;
    return t;
}

spng_trns paletteAlphas(std::vector<std::uint8_t> alphas) {
    spng_trns t{};
    t.n_type3_entries = static_cast<std::uint32_t>(alphas.size());
    std::copy(alphas.begin(), alphas.end(), t.type3_alpha);
    return t;
}

struct DecodeCase {
    const char* name;
    std::uint8_t colourType;
    std::uint8_t bitDepth;
    std::uint32_t width;
    std::uint32_t height;
    std::vector<std::uint16_t> samples;
    std::vector<Rgba> expected;
    bool opaque;
    std::vector<std::uint8_t> palette = {};
    std::optional<spng_trns> transparency = std::nullopt;
    bool interlaced = false;
};

// 16-bit samples are of the form 0xXYXY, which reduces to 0xXY whether the decoder rounds or truncates.
const std::uint8_t grey = SPNG_COLOR_TYPE_GRAYSCALE;
const std::uint8_t greyAlpha = SPNG_COLOR_TYPE_GRAYSCALE_ALPHA;
const std::uint8_t rgb = SPNG_COLOR_TYPE_TRUECOLOR;
const std::uint8_t rgba = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
const std::uint8_t indexed = SPNG_COLOR_TYPE_INDEXED;
const std::vector<std::uint8_t> fourColours = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};

std::vector<DecodeCase> decodeCases() {
    return {
        {"grey1", grey, 1, 3, 1, {1, 0, 1}, {{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}}, true},
        {"grey2", grey, 2, 4, 1, {0, 1, 2, 3},
         {{0, 0, 0, 255}, {85, 85, 85, 255}, {170, 170, 170, 255}, {255, 255, 255, 255}}, true},
        {"grey4", grey, 4, 2, 1, {1, 15}, {{17, 17, 17, 255}, {255, 255, 255, 255}}, true},
        {"grey8", grey, 8, 2, 1, {10, 200}, {{10, 10, 10, 255}, {200, 200, 200, 255}}, true},
        {"grey16", grey, 16, 2, 1, {0x1212, 0xfefe}, {{0x12, 0x12, 0x12, 255}, {0xfe, 0xfe, 0xfe, 255}}, true},
        {"grey8Key", grey, 8, 2, 1, {10, 200}, {{0, 0, 0, 0}, {200, 200, 200, 255}}, false, {}, greyKey(10)},
        // The key is matched at full depth: 0x1212 is not 0x1213 even though both reduce to 0x12.
        {"grey16Key", grey, 16, 2, 1, {0x1213, 0x1212}, {{0, 0, 0, 0}, {0x12, 0x12, 0x12, 255}}, false, {},
         greyKey(0x1213)},
        {"greyAlpha8", greyAlpha, 8, 2, 1, {100, 128, 50, 255}, {{100, 100, 100, 128}, {50, 50, 50, 255}}, false},
        {"greyAlpha16", greyAlpha, 16, 1, 1, {0x6464, 0x8080}, {{100, 100, 100, 128}}, false},
        {"rgb8", rgb, 8, 2, 1, {10, 20, 30, 40, 50, 60}, {{10, 20, 30, 255}, {40, 50, 60, 255}}, true},
        {"rgb16", rgb, 16, 1, 1, {0x0a0a, 0x1414, 0x1e1e}, {{10, 20, 30, 255}}, true},
        {"rgb8Key", rgb, 8, 2, 1, {10, 20, 30, 40, 50, 60}, {{10, 20, 30, 255}, {0, 0, 0, 0}}, false, {},
         colourKey(40, 50, 60)},
        {"rgba8", rgba, 8, 2, 2, {200, 100, 50, 128, 255, 255, 255, 1, 10, 20, 30, 0, 1, 2, 3, 255},
         {{200, 100, 50, 128}, {255, 255, 255, 1}, {10, 20, 30, 0}, {1, 2, 3, 255}}, false},
        {"rgba8AllOpaque", rgba, 8, 2, 1, {1, 2, 3, 255, 4, 5, 6, 255}, {{1, 2, 3, 255}, {4, 5, 6, 255}}, true},
        {"rgba16", rgba, 16, 1, 1, {0xc8c8, 0x6464, 0x3232, 0x8080}, {{200, 100, 50, 128}}, false},
        {"palette1", indexed, 1, 3, 1, {1, 0, 1}, {{0, 255, 0, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}}, true,
         {255, 0, 0, 0, 255, 0}},
        {"palette2", indexed, 2, 4, 1, {3, 2, 1, 0},
         {{10, 20, 30, 255}, {0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}}, true, fourColours},
        {"palette4", indexed, 4, 2, 1, {2, 3}, {{0, 0, 255, 255}, {10, 20, 30, 255}}, true, fourColours},
        {"palette8", indexed, 8, 2, 1, {3, 0}, {{10, 20, 30, 255}, {255, 0, 0, 255}}, true, fourColours},
        // Entries beyond the tRNS list stay opaque.
        {"palette8Alpha", indexed, 8, 4, 1, {0, 1, 2, 3},
         {{255, 0, 0, 0}, {0, 255, 0, 128}, {0, 0, 255, 255}, {10, 20, 30, 255}}, false, fourColours,
         paletteAlphas({0, 128})},
        {"palette8OpaqueAlphas", indexed, 8, 2, 1, {0, 3}, {{255, 0, 0, 255}, {10, 20, 30, 255}}, true,
         fourColours, paletteAlphas({255, 255})},
    };
}

// An Adam7 image big enough for every pass, its samples made from the position.
DecodeCase interlacedRgba() {
    DecodeCase c{"interlacedRgba8", rgba, 8, 11, 9, {}, {}, false};
    c.interlaced = true;
    for (std::uint32_t y = 0; y < c.height; ++y) {
        for (std::uint32_t x = 0; x < c.width; ++x) {
            const Rgba p{static_cast<std::uint8_t>(x * 23), static_cast<std::uint8_t>(y * 29),
                         static_cast<std::uint8_t>(x * y), static_cast<std::uint8_t>(255 - x * y * 3)};
            c.samples.insert(c.samples.end(), {p.r, p.g, p.b, p.a});
            c.expected.push_back(p);
        }
    }
    return c;
}

// A wide image whose samples come from the position, so that every pixel of a long row is checked.
DecodeCase wide(const char* name, std::uint8_t colourType, std::uint8_t bitDepth, bool interlaced) {
    DecodeCase c{name, colourType, bitDepth, 67, 5, {}, {}, true};
    c.interlaced = interlaced;
    const int maxSample = (1 << bitDepth) - 1;
    for (std::uint32_t y = 0; y < c.height; ++y) {
        for (std::uint32_t x = 0; x < c.width; ++x) {
            const auto r = static_cast<std::uint8_t>(x * 3 + y * 50);
            const auto g = static_cast<std::uint8_t>(x * 7 + 20);
            const auto b = static_cast<std::uint8_t>(255 - x * 2 - y);
            const auto a = static_cast<std::uint8_t>((x + y) % 3 == 0 ? x * 3 : 255);
            const auto wideSample = [bitDepth](std::uint8_t v) {
                return bitDepth == 16 ? static_cast<std::uint16_t>(v * 0x0101) : std::uint16_t{v};
            };
            switch (colourType) {
            case SPNG_COLOR_TYPE_TRUECOLOR:
                c.samples.insert(c.samples.end(), {wideSample(r), wideSample(g), wideSample(b)});
                c.expected.push_back({r, g, b, 255});
                break;
            case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA:
                c.samples.insert(c.samples.end(), {wideSample(r), wideSample(g), wideSample(b), wideSample(a)});
                c.expected.push_back({r, g, b, a});
                c.opaque = false;
                break;
            case SPNG_COLOR_TYPE_GRAYSCALE:
                c.samples.push_back(static_cast<std::uint16_t>(bitDepth == 16 ? wideSample(g) : g & maxSample));
                c.expected.push_back({g, g, g, 255});
                break;
            default: {
                // Palette: four entries by position, the first two translucent.
                const std::uint16_t index = (x + y) % 4;
                c.samples.push_back(index);
                const std::uint8_t* entry = &fourColours[index * 3];
                const std::uint8_t alpha = index == 0 ? 0 : index == 1 ? 100 : 255;
                c.expected.push_back({entry[0], entry[1], entry[2], alpha});
                c.palette = fourColours;
                c.transparency = paletteAlphas({0, 100});
                c.opaque = false;
            }
            }
        }
    }
    return c;
}

DecodeCase interlacedGrey1() {
    DecodeCase c{"interlacedGrey1", grey, 1, 13, 10, {}, {}, true};
    c.interlaced = true;
    for (std::uint32_t y = 0; y < c.height; ++y) {
        for (std::uint32_t x = 0; x < c.width; ++x) {
            const bool on = (x * 3 + y * 5) % 7 < 3;
            c.samples.push_back(on ? 1 : 0);
            const std::uint8_t v = on ? 255 : 0;
            c.expected.push_back({v, v, v, 255});
        }
    }
    return c;
}

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class ImageDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

// Test that every colour type and bit depth decodes to the exact premultiplied BGRA pixels and opacity.
TEST_P(ImageDecodeTest, DecodesToPremultipliedBgra) {
    const DecodeCase& c = GetParam();
    PngDescription png;
    png.width = c.width;
    png.height = c.height;
    png.colourType = c.colourType;
    png.bitDepth = c.bitDepth;
    png.interlaced = c.interlaced;
    png.raw = packRows(c.samples, std::size_t{c.width} * channels(c.colourType), c.bitDepth);
    png.palette = c.palette;
    png.transparency = c.transparency;
    TempDir dir;
    const std::string path = dir.write("frame.png", testing::encodePng(png));

    const auto image = Image::contentsOfFile(path);
    ASSERT_TRUE(image);
    const auto bitmap = image->bitmap();
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width(), c.width);
    EXPECT_EQ(bitmap->height(), c.height);
    EXPECT_EQ(bitmap->bytesPerRow(), std::size_t{c.width} * 4);
    EXPECT_EQ(bitmap->byteSize(), bitmap->bytesPerRow() * c.height);
    const std::vector<std::uint8_t> pixels(bitmap->data(), bitmap->data() + bitmap->bytesPerRow() * c.height);
    EXPECT_EQ(pixels, premultipliedBgra(c.expected));
    EXPECT_EQ(bitmap->isOpaque(), c.opaque);
}

std::vector<DecodeCase> allDecodeCases() {
    auto cases = decodeCases();
    cases.push_back(interlacedRgba());
    cases.push_back(interlacedGrey1());
    // Rows long enough for the vectorised row loops and their tails, in every form rows are decoded in.
    cases.push_back(wide("wideRgb8", rgb, 8, false));
    cases.push_back(wide("wideRgb16", rgb, 16, false));
    cases.push_back(wide("wideRgba8PartialAlpha", rgba, 8, false));
    cases.push_back(wide("wideGrey8", grey, 8, false));
    cases.push_back(wide("widePalette8Alpha", indexed, 8, false));
    cases.push_back(wide("wideInterlacedRgb8", rgb, 8, true));
    cases.push_back(wide("wideInterlacedRgba16", rgba, 16, true));
    cases.push_back(wide("wideInterlacedPalette8Alpha", indexed, 8, true));
    return cases;
}

INSTANTIATE_TEST_SUITE_P(ColourTypesAndDepths, ImageDecodeTest, ::testing::ValuesIn(allDecodeCases()),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A small valid RGBA image whose IDAT holds several hundred bytes, so damage can land in its middle.
std::vector<std::uint8_t> validPng() {
    PngDescription png;
    png.width = 16;
    png.height = 16;
    for (std::uint32_t i = 0; i < png.width * png.height; ++i) {
        png.raw.insert(png.raw.end(), {static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i * 13),
                                       static_cast<std::uint8_t>(i * 31), static_cast<std::uint8_t>(i)});
    }
    return testing::encodePng(png);
}

struct BadFile {
    const char* name;
    std::vector<std::uint8_t> bytes;
};

std::vector<BadFile> badFiles() {
    const std::vector<std::uint8_t> good = validPng();
    const std::size_t header = testing::findChunk(good, "IHDR");
    const std::size_t data = testing::findChunk(good, "IDAT");
    const std::size_t end = testing::findChunk(good, "IEND");
    const std::size_t idatData = data + 8;
    std::vector<BadFile> files;

    files.push_back({"zeroBytes", {}});
    files.push_back({"text", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g', '\n'}});
    files.push_back({"signatureOnly", {good.begin(), good.begin() + 8}});
    files.push_back({"truncatedInHeader", {good.begin(), good.begin() + header + 12}});
    files.push_back({"truncatedInData", {good.begin(), good.begin() + idatData + 20}});
    files.push_back({"truncatedBeforeEnd", {good.begin(), good.begin() + end}});

    std::vector<std::uint8_t> badHeaderCrc = good;
    badHeaderCrc[header + 8 + 13] ^= 0x01;
    files.push_back({"headerCrc", badHeaderCrc});

    std::vector<std::uint8_t> badDataCrc = good;
    badDataCrc[idatData + 10] ^= 0x40;
    files.push_back({"dataCrc", badDataCrc});

    // The checksums are right but the compressed stream is not: a zlib header naming method 9, and a
    // damaged byte in the middle of the stream.
    std::vector<std::uint8_t> badZlibHeader = good;
    badZlibHeader[idatData] = 0x79;
    testing::fixChunkCrc(badZlibHeader, data);
    files.push_back({"zlibHeader", badZlibHeader});

    std::vector<std::uint8_t> badZlibData = good;
    badZlibData[idatData + 40] ^= 0xff;
    testing::fixChunkCrc(badZlibData, data);
    files.push_back({"zlibData", badZlibData});

    // Headers that claim far more than the limits, in files of a few dozen bytes.
    files.push_back({"bomb100000Squared", testing::headerOnlyPng(100000, 100000)});
    files.push_back({"sideBeyondLimit", testing::headerOnlyPng(maxImageSide + 1, 1)});
    files.push_back({"pixelsBeyondLimit", testing::headerOnlyPng(8193, 8193)});
    files.push_back({"zeroWidth", testing::headerOnlyPng(0, 16)});
    return files;
}

void PrintTo(const BadFile& f, std::ostream* os) { *os << f.name; }

class ImageRejectTest : public ::testing::TestWithParam<BadFile> {};

// Test that a damaged, truncated or oversized file gives no image.
TEST_P(ImageRejectTest, GivesNoImage) {
    TempDir dir;
    const std::string path = dir.write("frame.png", GetParam().bytes);
    EXPECT_FALSE(Image::contentsOfFile(path));
}

INSTANTIATE_TEST_SUITE_P(BadFiles, ImageRejectTest, ::testing::ValuesIn(badFiles()),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Test that the damage fixtures start from a file that does load, so each rejection is the damage's doing.
TEST(ImageTest, UndamagedFixtureLoads) {
    TempDir dir;
    const auto image = Image::contentsOfFile(dir.write("frame.png", validPng()));
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->bitmap());
}

// Test that a well-formed PNG over the pixel limit is refused, not decoded: one bit a pixel keeps the
// file small, while its decoded form would take 256 MiB.
TEST(ImageTest, WellFormedImageOverPixelLimitGivesNoImage) {
    PngDescription png;
    png.width = 8193;
    png.height = 8193;
    png.colourType = SPNG_COLOR_TYPE_GRAYSCALE;
    png.bitDepth = 1;
    png.raw.assign(std::size_t{(png.width + 7) / 8} * png.height, 0);
    ASSERT_GT(std::uint64_t{png.width} * png.height, maxImagePixels);
    TempDir dir;
    EXPECT_FALSE(Image::contentsOfFile(dir.write("frame.png", testing::encodePng(png))));
}

// Test that paths that name no regular file give no image.
TEST(ImageTest, MissingFileOrFolderGivesNoImage) {
    TempDir dir;
    EXPECT_FALSE(Image::contentsOfFile((dir.path() / "missing.png").string()));
    EXPECT_FALSE(Image::contentsOfFile(""));
    std::filesystem::create_directory(dir.path() / "clip.png");
    EXPECT_FALSE(Image::contentsOfFile((dir.path() / "clip.png").string()));
}

} // namespace
} // namespace marvolen::graphics
