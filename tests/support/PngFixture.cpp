#include "tests/support/PngFixture.h"

#include <spng.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace marvolen::testing {

RgbaImage RgbaImage::filled(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g,
                            std::uint8_t b, std::uint8_t a) {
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
    const int red = (index * 67) % 140;
    const int green = 40 + (index * 31) % 140;
    const int blue = 115 - (index * 43) % 100;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* p = image.at(x, y);
            p[0] = static_cast<std::uint8_t>(red + x * 110 / (width ? width : 1));
            p[1] = static_cast<std::uint8_t>(green + (x + y) * 60 / (width + height));
            p[2] = static_cast<std::uint8_t>(blue + y * 130 / (height ? height : 1));
            p[3] = 255;
        }
    }
    return image;
}

void writePng(const std::filesystem::path& path, const RgbaImage& image, bool asRgb) {
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(SPNG_CTX_ENCODER), &spng_ctx_free);
    std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!ctx || !file) throw std::runtime_error("cannot write " + path.string());
    spng_set_png_file(ctx.get(), file.get());
    spng_ihdr ihdr{};
    ihdr.width = image.width;
    ihdr.height = image.height;
    ihdr.bit_depth = 8;
    ihdr.color_type = asRgb ? SPNG_COLOR_TYPE_TRUECOLOR : SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    spng_set_ihdr(ctx.get(), &ihdr);
    std::vector<std::uint8_t> data;
    if (asRgb) {
        data.reserve(std::size_t{image.width} * image.height * 3);
        for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
            data.insert(data.end(), image.pixels.begin() + static_cast<std::ptrdiff_t>(i),
                        image.pixels.begin() + static_cast<std::ptrdiff_t>(i + 3));
        }
    } else {
        data = image.pixels;
    }
    if (spng_encode_image(ctx.get(), data.data(), data.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) != 0) {
        throw std::runtime_error("cannot encode " + path.string());
    }
}

namespace {

using SpngEncoder = std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)>;
using File = std::unique_ptr<FILE, decltype(&std::fclose)>;

// The most entries a PNG palette holds.
constexpr std::size_t maxPaletteEntries = 256;

void encode(const std::filesystem::path& path, spng_ihdr ihdr, std::vector<std::uint8_t> data,
            const std::vector<std::array<std::uint8_t, 4>>& palette = {}) {
    SpngEncoder ctx(spng_ctx_new(SPNG_CTX_ENCODER), &spng_ctx_free);
    File file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!ctx || !file) throw std::runtime_error("cannot write " + path.string());
    spng_set_png_file(ctx.get(), file.get());
    spng_set_ihdr(ctx.get(), &ihdr);
    if (!palette.empty()) {
        spng_plte plte{};
        spng_trns trns{};
        plte.n_entries = static_cast<std::uint32_t>(palette.size());
        trns.n_type3_entries = static_cast<std::uint32_t>(palette.size());
        for (std::size_t i = 0; i < palette.size(); ++i) {
            plte.entries[i] = {palette[i][0], palette[i][1], palette[i][2], 0};
            trns.type3_alpha[i] = palette[i][3];
        }
        spng_set_plte(ctx.get(), &plte);
        spng_set_trns(ctx.get(), &trns);
    }
    if (spng_encode_image(ctx.get(), data.data(), data.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) != 0) {
        throw std::runtime_error("cannot encode " + path.string());
    }
}

} // namespace

void writePngAs(const std::filesystem::path& path, const RgbaImage& image, PngKind kind) {
    spng_ihdr ihdr{};
    ihdr.width = image.width;
    ihdr.height = image.height;
    ihdr.bit_depth = 8;
    const std::size_t pixelCount = std::size_t{image.width} * image.height;
    std::vector<std::uint8_t> data;
    switch (kind) {
        case PngKind::Grey8:
            ihdr.color_type = SPNG_COLOR_TYPE_GRAYSCALE;
            for (std::size_t i = 0; i < pixelCount; ++i) data.push_back(image.pixels[i * 4]);
            return encode(path, ihdr, std::move(data));
        case PngKind::Palette8: {
            ihdr.color_type = SPNG_COLOR_TYPE_INDEXED;
            std::vector<std::array<std::uint8_t, 4>> palette;
            for (std::size_t i = 0; i < pixelCount; ++i) {
                const std::array<std::uint8_t, 4> colour{image.pixels[i * 4], image.pixels[i * 4 + 1],
                                                         image.pixels[i * 4 + 2], image.pixels[i * 4 + 3]};
                auto found = std::find(palette.begin(), palette.end(), colour);
                if (found == palette.end()) {
                    if (palette.size() == maxPaletteEntries) throw std::runtime_error("more than 256 colours");
                    found = palette.insert(palette.end(), colour);
                }
                data.push_back(static_cast<std::uint8_t>(found - palette.begin()));
            }
            return encode(path, ihdr, std::move(data), palette);
        }
        case PngKind::Rgb16:
            ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
            ihdr.bit_depth = 16;
            for (std::size_t i = 0; i < pixelCount; ++i) {
                for (int c = 0; c < 3; ++c) {
                    data.push_back(image.pixels[i * 4 + c]); // big-endian: v * 257 is the byte v twice
                    data.push_back(image.pixels[i * 4 + c]);
                }
            }
            return encode(path, ihdr, std::move(data));
        case PngKind::Interlaced:
            ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
            ihdr.interlace_method = SPNG_INTERLACE_ADAM7;
            return encode(path, ihdr, image.pixels);
    }
}

} // namespace marvolen::testing
