/*
 * Builds and patches PNG byte streams for tests. Each chunk is written as a big-endian length,
 * four type bytes, its data, and a CRC-32 taken over the type and data. headerOnlyPng assembles
 * the signature and three chunks through appendChunk. findChunk walks the length fields from just
 * after the signature to locate a chunk, and fixChunkCrc rewrites that chunk's CRC after a test
 * has altered its bytes.
 */
#include "PngFixtures.h"

#include <cstring>
#include <iterator>
#include <string>

namespace marvolen::graphics::testing {
namespace {

constexpr std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::uint32_t crcPolynomial = 0xedb88320;

void appendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    // Most significant byte first, so 13 becomes 00 00 00 0D.
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void appendChunk(std::vector<std::uint8_t>& out, const char type[4], const std::vector<std::uint8_t>& data) {
    appendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    // The CRC covers the type and data but not the length field, so the type's start is remembered
    // before either is appended.
    const std::size_t typeOffset = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    appendBigEndian(out, crc32(out.data() + typeOffset, out.data() + out.size()));
}

} // namespace

std::uint32_t crc32(const std::uint8_t* begin, const std::uint8_t* end) {
    // Reflected CRC-32: start with all bits set, shift right once per bit, xor in the polynomial
    // when the bit shifted out is 1, and invert the result at the end.
    std::uint32_t crc = 0xffffffff;
    for (const std::uint8_t* p = begin; p != end; ++p) {
        crc ^= *p;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ ((crc & 1) ? crcPolynomial : 0);
        }
    }
    return crc ^ 0xffffffff;
}

std::size_t findChunk(const std::vector<std::uint8_t>& png, const char type[4]) {
    std::size_t offset = sizeof signature;
    // Each chunk takes 12 bytes beyond its data (length, type and CRC), so the walk stops once no
    // full chunk fits.
    while (offset + 12 <= png.size()) {
        const std::uint32_t length = (std::uint32_t{png[offset]} << 24) | (std::uint32_t{png[offset + 1]} << 16) |
                                     (std::uint32_t{png[offset + 2]} << 8) | png[offset + 3];
        if (std::memcmp(png.data() + offset + 4, type, 4) == 0) {
            return offset;
        }
        offset += 12 + std::size_t{length};
    }
    return std::string::npos;
}

void fixChunkCrc(std::vector<std::uint8_t>& png, std::size_t offset) {
    const std::uint32_t length = (std::uint32_t{png[offset]} << 24) | (std::uint32_t{png[offset + 1]} << 16) |
                                 (std::uint32_t{png[offset + 2]} << 8) | png[offset + 3];
    // The CRC follows the 8 bytes of length and type, plus the data.
    const std::size_t crcOffset = offset + 8 + length;
    const std::uint32_t crc = crc32(png.data() + offset + 4, png.data() + crcOffset);
    for (int i = 0; i < 4; ++i) {
        png[crcOffset + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    }
}

std::vector<std::uint8_t> headerOnlyPng(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> png(std::begin(signature), std::end(signature));
    std::vector<std::uint8_t> header;
    appendBigEndian(header, width);
    appendBigEndian(header, height);
    // Bit depth 8, then the colour type, then zero compression, filter and interlace methods, in
    // IHDR's order.
    header.insert(header.end(), {8, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 0, 0, 0});
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", {});
    appendChunk(png, "IEND", {});
    return png;
}

} // namespace marvolen::graphics::testing
