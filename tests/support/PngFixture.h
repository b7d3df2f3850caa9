#pragma once
// Test fixtures: PNG files written at run time.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace marvolen::testing {

// An 8-bit RGBA image, rows tightly packed (r, g, b, a).
struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;

    static RgbaImage filled(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g,
                            std::uint8_t b, std::uint8_t a = 255);
    std::uint8_t* at(std::uint32_t x, std::uint32_t y) { return &pixels[(std::size_t{y} * width + x) * 4]; }
    const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const {
        return &pixels[(std::size_t{y} * width + x) * 4];
    }
};

// A frame with a distinct colour per index and a gradient, so that misordered or misplaced frames show.
RgbaImage patternFrame(std::uint32_t width, std::uint32_t height, int index);

// Writes the image as an RGBA PNG (or RGB when opaque is true and every alpha is 255).
void writePng(const std::filesystem::path& path, const RgbaImage& image, bool asRgb = false);

// The stored forms of a PNG that a loader must read, beyond 8-bit RGB and RGBA.
enum class PngKind {
    Grey8,       // one grey sample a pixel: the red channel of the image
    Palette8,    // indices into a palette of the image's distinct colours (at most 256), alpha in tRNS
    Rgb16,       // 16-bit samples, each 8-bit value v stored as v * 257
    Interlaced,  // 8-bit RGBA, Adam7-interlaced
};

// Writes the image in that stored form; throws when the image cannot be stored so (a palette of more
// than 256 colours).
void writePngAs(const std::filesystem::path& path, const RgbaImage& image, PngKind kind);

} // namespace marvolen::testing
