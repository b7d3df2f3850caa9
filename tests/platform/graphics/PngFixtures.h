#pragma once
// Test fixtures: PNG files encoded at run time with libspng, and a few byte-level helpers for damaging them.

#include "tests/support/TempDir.h"

#include <spng.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace marvolen::graphics::testing {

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

// The PNG file's bytes; fails the calling test (and answers nothing) when libspng refuses.
std::vector<std::uint8_t> encodePng(const PngDescription& png);

// The CRC-32 of PNG chunks over bytes [begin, end).
std::uint32_t crc32(const std::uint8_t* begin, const std::uint8_t* end);

// The offset of the first chunk of the type (its length field), or npos.
std::size_t findChunk(const std::vector<std::uint8_t>& png, const char type[4]);

// Recomputes the CRC of the chunk whose length field starts at offset.
void fixChunkCrc(std::vector<std::uint8_t>& png, std::size_t offset);

// A header-only PNG: signature, an IHDR with a correct CRC for the size, an empty IDAT and IEND.
std::vector<std::uint8_t> headerOnlyPng(std::uint32_t width, std::uint32_t height);

using marvolen::testing::TempDir;

} // namespace marvolen::graphics::testing
