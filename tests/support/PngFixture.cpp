/*
 * Builds RGBA test images and writes them to disk as PNG files in several encodings. Images hold 4
 * bytes per pixel, row by row. writePng and writePngAs reshape those bytes into the rows that the
 * chosen colour type stores, fill a PngDescription, and pass it to encodePng. writeFile then saves
 * the bytes. Failures in encoding or writing throw std::runtime_error.
 */
#include "tests/support/PngFixture.h"

#include "tests/support/PngEncoding.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <stdexcept>

namespace marvolen::testing {

RgbaImage RgbaImage::filled(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g,
                            std::uint8_t b, std::uint8_t a) {
    // The size is multiplied in size_t so large 32-bit dimensions do not overflow; a 2×3 image
    // gets 24 bytes.
    RgbaImage image{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = r;
        image.pixels[i + 1] = g;
        image.pixels[i + 2] = b;
        image.pixels[i + 3] = a;
    }
    return image;
}

RgbaImage patternFrame(std::uint32_t width, std::uint32_t height, int index) {
    // Smooth gradients (as camera frames are), offset per index so that every frame differs.
    RgbaImage image = RgbaImage::filled(width, height, 0, 0, 0);
    // The base values for index 0 are red 0, green 40 and blue 115; for index 1 they are 67, 71
    // and 72. Each gradient below adds less than 110, 60 or 130 to its base. That caps the results
    // at 248, 238 and 244, so every value fits in a byte.
    const int red = (index * 67) % 140;
    const int green = 40 + (index * 31) % 140;
    const int blue = 115 - (index * 43) % 100;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* p = image.at(x, y);
            p[0] = static_cast<std::uint8_t>(red + x * 110 / (width ? width : 1));
            // Inside the loop x+y is at most width+height-2, so the added amount stays below 60.
            p[1] = static_cast<std::uint8_t>(green + (x + y) * 60 / (width + height));
            p[2] = static_cast<std::uint8_t>(blue + y * 130 / (height ? height : 1));
            p[3] = 255;
        }
    }
    return image;
}

namespace {

// The most entries a PNG palette holds.
constexpr std::size_t maxPaletteEntries = 256;

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Checking the state after the write also catches a file that never opened, since writing to a
    // failed stream leaves it failed.
    if (!out.good()) throw std::runtime_error("cannot write " + path.string());
}

// An 8-bit description of the image's size, its rows still to be filled.
PngDescription describe(const RgbaImage& image, std::uint8_t colourType) {
    PngDescription png;
    png.width = image.width;
    png.height = image.height;
    png.colourType = colourType;
    return png;
}

} // namespace

void writePng(const std::filesystem::path& path, const RgbaImage& image, bool asRgb) {
    PngDescription png = describe(image, asRgb ? SPNG_COLOR_TYPE_TRUECOLOR : SPNG_COLOR_TYPE_TRUECOLOR_ALPHA);
    // RGB mode keeps the first three bytes of each pixel and drops alpha.
    if (asRgb) {
        png.raw.reserve(std::size_t{image.width} * image.height * 3);
        for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
            png.raw.insert(png.raw.end(), image.pixels.begin() + static_cast<std::ptrdiff_t>(i),
                           image.pixels.begin() + static_cast<std::ptrdiff_t>(i + 3));
        }
    } else {
        png.raw = image.pixels;
    }
    writeFile(path, encodePng(png));
}

void writePngAs(const std::filesystem::path& path, const RgbaImage& image, PngKind kind) {
    const std::size_t pixelCount = std::size_t{image.width} * image.height;
    PngDescription png;
    switch (kind) {
        case PngKind::Grey8:
            png = describe(image, SPNG_COLOR_TYPE_GRAYSCALE);
            // Grey takes only the red byte of each pixel as its sample.
            for (std::size_t i = 0; i < pixelCount; ++i) png.raw.push_back(image.pixels[i * 4]);
            break;
        case PngKind::Palette8: {
            png = describe(image, SPNG_COLOR_TYPE_INDEXED);
            // Colours are indexed in the order they first appear. For alternating red and blue
            // pixels the palette is red then blue, and the rows are 0,1,0,1. A 257th distinct
            // colour throws, because an 8-bit index cannot reach it.
            std::vector<std::array<std::uint8_t, 4>> palette;
            for (std::size_t i = 0; i < pixelCount; ++i) {
                const std::array<std::uint8_t, 4> colour{image.pixels[i * 4], image.pixels[i * 4 + 1],
                                                         image.pixels[i * 4 + 2], image.pixels[i * 4 + 3]};
                auto found = std::find(palette.begin(), palette.end(), colour);
                if (found == palette.end()) {
                    if (palette.size() == maxPaletteEntries) throw std::runtime_error("more than 256 colours");
                    found = palette.insert(palette.end(), colour);
                }
                png.raw.push_back(static_cast<std::uint8_t>(found - palette.begin()));
            }
            // Each entry's alpha goes into tRNS, so translucent colours keep their transparency.
            spng_trns alphas{};
            alphas.n_type3_entries = static_cast<std::uint32_t>(palette.size());
            for (std::size_t i = 0; i < palette.size(); ++i) {
                png.palette.insert(png.palette.end(), palette[i].begin(), palette[i].begin() + 3);
                alphas.type3_alpha[i] = palette[i][3];
            }
            png.transparency = alphas;
            break;
        }
        case PngKind::Rgb16:
            png = describe(image, SPNG_COLOR_TYPE_TRUECOLOR);
            png.bitDepth = 16;
            for (std::size_t i = 0; i < pixelCount; ++i) {
                for (int c = 0; c < 3; ++c) {
                    png.raw.push_back(image.pixels[i * 4 + c]); // big-endian: v * 257 is the byte v twice
                    png.raw.push_back(image.pixels[i * 4 + c]);
                }
            }
            break;
        case PngKind::Interlaced:
            png = describe(image, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA);
            // Apart from the Adam7 flag, this is the same 8-bit RGBA data that writePng writes.
            png.interlaced = true;
            png.raw = image.pixels;
            break;
    }
    writeFile(path, encodePng(png));
}

} // namespace marvolen::testing
