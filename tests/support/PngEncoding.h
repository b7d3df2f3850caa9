#pragma once
// Encodes PNG files for tests, in any colour type, bit depth, palette, transparency and interlacing that
// libspng writes, from rows given as the PNG stores them.

#include <spng.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace marvolen::testing {

struct PngDescription {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    std::uint8_t colourType = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    std::uint8_t bitDepth = 8;
    bool interlaced = false;
    // The rows as a PNG stores them: packed samples, 16-bit samples big-endian, no filter bytes.
    std::vector<std::uint8_t> raw;
    // Palette entries as red, green, blue triples.
    std::vector<std::uint8_t> palette;
    // The tRNS chunk: alphas of palette entries, or one grey or red, green, blue sample value.
    std::optional<spng_trns> transparency;
};

// The PNG file's bytes; throws std::runtime_error when libspng refuses the description.
std::vector<std::uint8_t> encodePng(const PngDescription& png);

} // namespace marvolen::testing
