#pragma once
// Test fixtures: PNG files encoded by tests/support, a temporary folder, and a few byte-level helpers for
// damaging PNG files.

#include "tests/support/PngEncoding.h"
#include "tests/support/TempDir.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace marvolen::graphics::testing {

using marvolen::testing::encodePng;
using marvolen::testing::PngDescription;
using marvolen::testing::TempDir;

// The CRC-32 of PNG chunks over bytes [begin, end).
std::uint32_t crc32(const std::uint8_t* begin, const std::uint8_t* end);

// The offset of the first chunk of the type (its length field), or npos.
std::size_t findChunk(const std::vector<std::uint8_t>& png, const char type[4]);

// Recomputes the CRC of the chunk whose length field starts at offset.
void fixChunkCrc(std::vector<std::uint8_t>& png, std::size_t offset);

// A header-only PNG: signature, an IHDR with a correct CRC for the size, an empty IDAT and IEND.
std::vector<std::uint8_t> headerOnlyPng(std::uint32_t width, std::uint32_t height);

} // namespace marvolen::graphics::testing
