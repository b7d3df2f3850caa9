#include "platform/graphics/BitmapContext.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/PixmanDrawing.h"
#include "platform/graphics/PixmanImage.h"

#include "PngFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace marvolen::graphics {
namespace {

struct Bgr {
    std::uint8_t b, g, r;
    bool operator==(const Bgr&) const = default;
};

void PrintTo(const Bgr& p, std::ostream* os) {
    *os << "(b " << int{p.b} << ", g " << int{p.g} << ", r " << int{p.r} << ")";
}

// Memory laid out like a pixel buffer's: rows of width pixels, each followed by padding up to the stride,
// every byte set to fill first.
class Memory {
public:
    Memory(std::size_t width, std::size_t height, std::size_t stride, std::uint8_t fill = 0xab)
        : width_(width), height_(height), stride_(stride), words_((stride * height + 3) / 4) {
        std::memset(words_.data(), fill, words_.size() * 4);
    }

    void* data() { return words_.data(); }
    std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(words_.data()); }
    std::size_t stride() const { return stride_; }

    // Fills every pixel with the colour, leaving the padding as it is.
    void fillPixels(Bgr colour) {
        for (std::size_t y = 0; y < height_; ++y) {
            for (std::size_t x = 0; x < width_; ++x) {
                std::uint8_t* p = bytes() + y * stride_ + x * 4;
                p[0] = colour.b;
                p[1] = colour.g;
                p[2] = colour.r;
            }
        }
    }

    // The pixel at memory row y (row 0 first in memory).
    Bgr at(std::size_t x, std::size_t y) {
        const std::uint8_t* p = bytes() + y * stride_ + x * 4;
        return {p[0], p[1], p[2]};
    }

    std::unique_ptr<BitmapContext> context() {
        return BitmapContext::create(data(), width_, height_, 8, stride_, colorSpaceCreateDeviceRGB(),
                                     bitmapInfo32LittleSkipFirst);
    }

private:
    std::size_t width_;
    std::size_t height_;
    std::size_t stride_;
    std::vector<std::uint32_t> words_;
};

// A bitmap of premultiplied blue, green, red, alpha quadruples, top row first.
ImageBitmap bitmapOf(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& bgra) {
    bool opaque = true;
    for (std::size_t i = 3; i < bgra.size(); i += 4) {
        opaque = opaque && bgra[i] == 255;
    }
    return ImageBitmap(width, height, bgra, opaque);
}

std::vector<std::uint8_t> opaque(const std::vector<Bgr>& pixels) {
    std::vector<std::uint8_t> out;
    for (const Bgr& p : pixels) {
        out.insert(out.end(), {p.b, p.g, p.r, 255});
    }
    return out;
}

const Bgr background{200, 100, 50};

struct CreateCase {
    const char* name;
    std::size_t width = 4;
    std::size_t height = 4;
    std::size_t bitsPerComponent = 8;
    std::size_t bytesPerRow = 16;
    std::uint32_t bitmapInfo = bitmapInfo32LittleSkipFirst;
    bool nullData = false;
    std::size_t dataOffset = 0;
};

void PrintTo(const CreateCase& c, std::ostream* os) { *os << c.name; }

class BitmapContextCreateTest : public ::testing::TestWithParam<CreateCase> {};

// Test that arguments describing a bitmap this does not support give no context.
TEST_P(BitmapContextCreateTest, GivesNoContext) {
    const CreateCase& c = GetParam();
    Memory memory(4, 4, 16);
    void* data = c.nullData ? nullptr : memory.bytes() + c.dataOffset;
    EXPECT_FALSE(BitmapContext::create(data, c.width, c.height, c.bitsPerComponent, c.bytesPerRow,
                                       colorSpaceCreateDeviceRGB(), c.bitmapInfo));
}

constexpr std::size_t huge = std::numeric_limits<std::size_t>::max();

INSTANTIATE_TEST_SUITE_P(
    InvalidArguments, BitmapContextCreateTest,
    ::testing::Values(CreateCase{.name = "nullData", .nullData = true}, CreateCase{.name = "zeroWidth", .width = 0},
                      CreateCase{.name = "zeroHeight", .height = 0},
                      CreateCase{.name = "sixteenBitComponents", .bitsPerComponent = 16},
                      CreateCase{.name = "fiveBitComponents", .bitsPerComponent = 5},
                      CreateCase{.name = "premultipliedFirst", .bitmapInfo = 8194},
                      CreateCase{.name = "bigEndianSkipFirst", .bitmapInfo = 6},
                      CreateCase{.name = "noInfo", .bitmapInfo = 0},
                      CreateCase{.name = "strideBelowWidth", .bytesPerRow = 12},
                      CreateCase{.name = "strideNotWordMultiple", .bytesPerRow = 18},
                      CreateCase{.name = "misalignedData", .dataOffset = 1},
                      CreateCase{.name = "widthTimesFourOverflows", .width = huge / 2, .bytesPerRow = huge},
                      CreateCase{.name = "heightTimesStrideOverflows", .height = huge / 8},
                      CreateCase{.name = "widthBeyondInt", .width = std::size_t{1} << 31, .height = 1,
                                 .bytesPerRow = std::size_t{1} << 33},
                      CreateCase{.name = "totalBeyondInt", .height = std::size_t{1} << 28}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Test that the plain case and a padded stride do give a context.
TEST(BitmapContextTest, CreatesOverValidMemory) {
    Memory tight(3, 2, 12);
    EXPECT_TRUE(tight.context());
    Memory padded(3, 2, 64);
    EXPECT_TRUE(padded.context());
}

// Test that an image of the bitmap's size is copied exactly, its top row landing in memory row 0.
TEST(BitmapContextTest, SameSizeOpaqueDrawCopiesUpright) {
    Memory memory(3, 2, 12);
    memory.fillPixels(background);
    const std::vector<Bgr> pixels = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}, {16, 17, 18}};
    const ImageBitmap bitmap = bitmapOf(3, 2, opaque(pixels));
    ASSERT_TRUE(bitmap.isOpaque());
    EXPECT_TRUE(memory.context()->drawImage({0, 0, 3, 2}, bitmap));
    for (std::size_t y = 0; y < 2; ++y) {
        for (std::size_t x = 0; x < 3; ++x) {
            EXPECT_EQ(memory.at(x, y), pixels[y * 3 + x]) << x << "," << y;
        }
    }
}

// Test that premultiplied pixels go OVER the old contents: result = source + old * (255 - alpha) / 255.
TEST(BitmapContextTest, TranslucentDrawCompositesOverOldContents) {
    Memory memory(4, 1, 16);
    memory.fillPixels(background);
    const ImageBitmap bitmap = bitmapOf(4, 1,
                                        {0, 0, 128, 128,    // half-covering red
                                         0, 0, 0, 0,        // transparent
                                         9, 8, 7, 255,      // opaque
                                         20, 40, 60, 64});  // a quarter, premultiplied
    ASSERT_FALSE(bitmap.isOpaque());
    EXPECT_TRUE(memory.context()->drawImage({0, 0, 4, 1}, bitmap));
    const auto over = [](int source, int old, int alpha) {
        return static_cast<std::uint8_t>(source + std::lround(old * (255 - alpha) / 255.0));
    };
    EXPECT_EQ(memory.at(0, 0), (Bgr{over(0, 200, 128), over(0, 100, 128), over(128, 50, 128)}));
    EXPECT_EQ(memory.at(1, 0), background);
    EXPECT_EQ(memory.at(2, 0), (Bgr{9, 8, 7}));
    EXPECT_EQ(memory.at(3, 0), (Bgr{over(20, 200, 64), over(40, 100, 64), over(60, 50, 64)}));
}

// Test that a 2x1 image fills a 4x2 bitmap: bilinear in between, edge pixels kept at full strength.
TEST(BitmapContextTest, StretchFillsTheRectangle) {
    Memory memory(4, 2, 16);
    memory.fillPixels(background);
    const ImageBitmap bitmap = bitmapOf(2, 1, opaque({{0, 40, 200}, {200, 120, 0}}));
    EXPECT_TRUE(memory.context()->drawImage({0, 0, 4, 2}, bitmap));
    const std::vector<Bgr> row = {{0, 40, 200}, {50, 60, 150}, {150, 100, 50}, {200, 120, 0}};
    for (std::size_t y = 0; y < 2; ++y) {
        for (std::size_t x = 0; x < 4; ++x) {
            EXPECT_EQ(memory.at(x, y), row[x]) << x << "," << y;
        }
    }
}

// Test that width and height scale independently: a 2x2 image squeezed into 4x1 averages its two rows
// and stretches them.
TEST(BitmapContextTest, StretchIgnoresAspectRatio) {
    Memory memory(4, 1, 16);
    memory.fillPixels(background);
    const ImageBitmap bitmap = bitmapOf(2, 2, opaque({{0, 0, 0}, {80, 160, 200}, {40, 40, 40}, {120, 200, 240}}));
    EXPECT_TRUE(memory.context()->drawImage({0, 0, 4, 1}, bitmap));
    // Row averages: (20, 20, 20) and (100, 180, 220).
    EXPECT_EQ(memory.at(0, 0), (Bgr{20, 20, 20}));
    EXPECT_EQ(memory.at(1, 0), (Bgr{40, 60, 70}));
    EXPECT_EQ(memory.at(2, 0), (Bgr{80, 140, 170}));
    EXPECT_EQ(memory.at(3, 0), (Bgr{100, 180, 220}));
}

// Test that a rectangle is placed from the bottom-left corner, the image upright in it, and that nothing
// is drawn outside it, scaled or not.
TEST(BitmapContextTest, RectanglesUseBottomLeftOriginAndClip) {
    const Bgr top{10, 20, 30};
    const Bgr bottom{30, 40, 50};
    const ImageBitmap bitmap = bitmapOf(1, 2, opaque({top, bottom}));
    struct Placement {
        Rect rect;
        std::size_t left, right, firstRow, endRow; // covered columns and memory rows, end exclusive
        std::vector<Bgr> rows;                     // the colour of each covered row, first in memory first
    };
    const std::vector<Placement> placements = {
        {{1, 0, 1, 2}, 1, 2, 2, 4, {top, bottom}},             // at y = 0: the last rows of memory
        {{2, 2, 1, 2}, 2, 3, 0, 2, {top, bottom}},             // at the top of the bitmap
        {{0.6, 0, 1, 2}, 1, 2, 2, 4, {top, bottom}},           // off the grid: the pixel whose centre is inside
        {{0, 1, 3, 1}, 0, 3, 2, 3, {Bgr{20, 30, 40}}},           // squeezed: the mean of both rows
        // Stretched: the ends padded, the middle rows a quarter and three quarters of the way.
        {{1, 0, 2, 4}, 1, 3, 0, 4, {top, Bgr{15, 25, 35}, Bgr{25, 35, 45}, bottom}},
        // Hanging over the edge, copied and stretched: only the part inside the bitmap is drawn.
        {{3, 3, 1, 2}, 3, 4, 0, 1, {bottom}},
        {{0, -1, 1, 4}, 0, 1, 1, 4, {top, Bgr{15, 25, 35}, Bgr{25, 35, 45}}},
    };
    for (const Placement& p : placements) {
        Memory memory(4, 4, 16);
        memory.fillPixels(background);
        EXPECT_TRUE(memory.context()->drawImage(p.rect, bitmap));
        for (std::size_t y = 0; y < 4; ++y) {
            for (std::size_t x = 0; x < 4; ++x) {
                const bool inside = x >= p.left && x < p.right && y >= p.firstRow && y < p.endRow;
                const Bgr expected = inside ? p.rows[y - p.firstRow] : background;
                EXPECT_EQ(memory.at(x, y), expected) << x << "," << y;
            }
        }
    }
}

// Test that the bytes past each row's pixels are never written, for a copy and for a scaled draw.
TEST(BitmapContextTest, PaddingPastRowsIsUntouched) {
    constexpr std::size_t width = 3;
    constexpr std::size_t height = 3;
    constexpr std::size_t stride = width * 4 + 8;
    const ImageBitmap copy = bitmapOf(3, 3, std::vector<std::uint8_t>(3 * 3 * 4, 0x7f));
    const ImageBitmap scaled = bitmapOf(2, 2, opaque({{9, 9, 9}, {8, 8, 8}, {7, 7, 7}, {6, 6, 6}}));
    for (const ImageBitmap* bitmap : {&copy, &scaled}) {
        Memory memory(width, height, stride, 0xab);
        EXPECT_TRUE(memory.context()->drawImage({0, 0, width, height}, *bitmap));
        for (std::size_t y = 0; y < height; ++y) {
            for (std::size_t i = width * 4; i < stride; ++i) {
                EXPECT_EQ(memory.bytes()[y * stride + i], 0xab) << "row " << y << " byte " << i;
            }
            EXPECT_NE(memory.at(0, y), (Bgr{0xab, 0xab, 0xab}));
        }
    }
}

// Test that a rectangle with no area or with non-finite values draws nothing.
TEST(BitmapContextTest, DegenerateRectanglesDrawNothing) {
    const ImageBitmap bitmap = bitmapOf(1, 1, opaque({{1, 2, 3}}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const Rect& rect : {Rect{0, 0, 0, 2}, Rect{0, 0, 2, -1}, Rect{nan, 0, 2, 2}, Rect{0, 0, inf, 2},
                             Rect{-1e300, 0, 1e300, 2}, Rect{5, 5, 2, 2}}) {
        Memory memory(2, 2, 8);
        memory.fillPixels(background);
        EXPECT_TRUE(memory.context()->drawImage(rect, bitmap));
        for (std::size_t y = 0; y < 2; ++y) {
            for (std::size_t x = 0; x < 2; ++x) {
                EXPECT_EQ(memory.at(x, y), background);
            }
        }
    }
}

// Test the path the encoder takes: a PNG with alpha loaded from a file and drawn over a reused buffer.
TEST(BitmapContextTest, LoadedPngDrawsOverOldContents) {
    testing::PngDescription png;
    png.width = 2;
    png.height = 1;
    png.raw = {255, 0, 0, 255, 0, 0, 255, 0}; // opaque red, transparent blue
    testing::TempDir dir;
    const auto image = Image::contentsOfFile(dir.write("frame.png", testing::encodePng(png)));
    ASSERT_TRUE(image && image->bitmap());
    Memory memory(2, 1, 64);
    memory.fillPixels(background);
    EXPECT_TRUE(memory.context()->drawImage({0, 0, 2, 1}, *image->bitmap()));
    EXPECT_EQ(memory.at(0, 0), (Bgr{0, 0, 255}));
    EXPECT_EQ(memory.at(1, 0), background);
}

// A distinct opaque colour for each cell of a grid.
Bgr cellColour(std::size_t column, std::size_t row) {
    return {static_cast<std::uint8_t>(column * 37 + 5), static_cast<std::uint8_t>(row * 53 + 9),
            static_cast<std::uint8_t>((column + row) * 11 + 3)};
}

struct HugeCase {
    const char* name;
    std::uint32_t sourceWidth, sourceHeight;
    std::size_t width, height;
};

void PrintTo(const HugeCase& c, std::ostream* os) { *os << c.name; }

class BitmapContextHugeTest : public ::testing::TestWithParam<HugeCase> {};

// Test that images with a side, a scale or a target beyond pixman's 16-bit and 16.16 fixed-point ranges
// are drawn whole and correctly. The image is a grid of one cell per target pixel, each cell at least two
// pixels long where it is scaled, so every target pixel's bilinear sample lies inside its own cell and
// must show that cell's colour exactly.
TEST_P(BitmapContextHugeTest, DrawsEveryPixel) {
    const HugeCase& c = GetParam();
    const std::size_t cellWidth = c.sourceWidth / c.width;
    const std::size_t cellHeight = c.sourceHeight / c.height;
    std::vector<std::uint8_t> bgra(std::size_t{c.sourceWidth} * c.sourceHeight * 4);
    for (std::size_t y = 0; y < c.sourceHeight; ++y) {
        for (std::size_t x = 0; x < c.sourceWidth; ++x) {
            const Bgr colour = cellColour(x / cellWidth, y / cellHeight);
            std::uint8_t* p = &bgra[(y * c.sourceWidth + x) * 4];
            p[0] = colour.b;
            p[1] = colour.g;
            p[2] = colour.r;
            p[3] = 255;
        }
    }
    const ImageBitmap bitmap(c.sourceWidth, c.sourceHeight, bgra, true);
    Memory memory(c.width, c.height, c.width * 4);
    memory.fillPixels(background);
    ASSERT_TRUE(memory.context()->drawImage({0, 0, double(c.width), double(c.height)}, bitmap));
    for (std::size_t y = 0; y < c.height; ++y) {
        for (std::size_t x = 0; x < c.width; ++x) {
            ASSERT_EQ(memory.at(x, y), cellColour(x, y)) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    BeyondPixmanRanges, BitmapContextHugeTest,
    ::testing::Values(HugeCase{"wide40000x16", 40000, 16, 32, 8}, HugeCase{"tall4x32640", 4, 32640, 2, 32},
                      // 50000 image pixels a target pixel: a scale no 16.16 transform entry holds.
                      HugeCase{"strip2000000x2", 2000000, 2, 40, 1},
                      // Pixel for pixel, in a target as wide as the image.
                      HugeCase{"copy40000x1", 40000, 1, 40000, 1}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Test that a drawing cut into pieces gives the pixels of the same drawing made at once, at the edges of
// the pieces too: small pieces make every seam fall inside a small image. Fixed-point rounding of the
// sample positions differs between the two, and may move one of pixman's 7-bit filter weights by a step:
// 1/128 of a difference between neighbours of up to 255, so channels may differ by 2.
TEST(BitmapContextTest, PiecesMatchOneDrawing) {
    constexpr int width = 31;
    constexpr int height = 29;
    constexpr std::uint32_t sourceWidth = 23;
    constexpr std::uint32_t sourceHeight = 17;
    std::vector<std::uint8_t> bgra;
    for (std::uint32_t i = 0; i < sourceWidth * sourceHeight; ++i) {
        const auto a = static_cast<std::uint8_t>(i % 5 == 0 ? 128 : 255);
        const auto premultiply = [a](unsigned c) { return static_cast<std::uint8_t>((c % 256) * a / 255); };
        bgra.insert(bgra.end(), {premultiply(i * 29), premultiply(i * 71), premultiply(i * 13 + 40), a});
    }
    const ImageBitmap translucent = bitmapOf(sourceWidth, sourceHeight, bgra);
    for (std::size_t i = 3; i < bgra.size(); i += 4) bgra[i] = 255;
    const ImageBitmap opaqueImage = bitmapOf(sourceWidth, sourceHeight, bgra);

    const auto draw = [&](const ImageBitmap& bitmap, const Rect& rect, int pieceSide) {
        Memory memory(width, height, width * 4);
        memory.fillPixels(background);
        PixmanImage target{pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height,
                                                    static_cast<std::uint32_t*>(memory.data()), width * 4)};
        EXPECT_TRUE(drawImageInPieces(target.get(), width, height, rect, bitmap, pieceSide));
        return std::vector<std::uint8_t>(memory.bytes(), memory.bytes() + width * height * 4);
    };
    const Rect rects[] = {{0, 0, width, height}, {0, 0, 7, 5},     {-3.3, 2.6, 20, 9},
                          {1, 2, 23, 17},        {0, 0, 120, 90}, {4.5, -6.25, 2.5, 60}};
    for (const ImageBitmap* bitmap : {&opaqueImage, &translucent}) {
        for (const Rect& rect : rects) {
            const std::vector<std::uint8_t> whole = draw(*bitmap, rect, maxPieceSide);
            for (const int pieceSide : {1, 2, 5}) {
                const std::vector<std::uint8_t> pieces = draw(*bitmap, rect, pieceSide);
                for (std::size_t b = 0; b < whole.size(); ++b) {
                    if (b % 4 == 3) continue; // the ignored byte
                    ASSERT_LE(std::abs(whole[b] - pieces[b]), 2)
                        << "rect " << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height
                        << ", pieces of " << pieceSide << ", pixel " << (b / 4) % width << "," << (b / 4) / width;
                }
            }
        }
    }
}

} // namespace
} // namespace marvolen::graphics
