#include "platform/graphics/PixelConversion.h"

#include <cstring>

namespace marvolen::graphics {
namespace {

constexpr std::uint32_t fullAlpha = 255;
constexpr int alphaShift = 24;
constexpr std::uint32_t opaqueAlphaBits = fullAlpha << alphaShift;

// round(c * a / 255) for 8-bit c and a, exactly, without a division.
inline std::uint32_t multiplyByAlpha(std::uint32_t c, std::uint32_t a) {
    const std::uint32_t t = c * a + 128;
    return (t + (t >> 8)) >> 8;
}

// Pixels are handled as little-endian 32-bit words: red in bits 0-7, blue in bits 16-23. Swapping those
// two bytes turns RGBA into BGRA.
inline std::uint32_t swapRedAndBlue(std::uint32_t pixel) {
    return (pixel & 0xff00ff00u) | ((pixel >> 16) & 0xffu) | ((pixel & 0xffu) << 16);
}

inline std::uint32_t load(const std::uint8_t* p) {
    std::uint32_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

inline void store(std::uint8_t* p, std::uint32_t word) { std::memcpy(p, &word, sizeof word); }

} // namespace

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the word layout above is little-endian");

void rgbToBgrx(const std::uint8_t* __restrict rgb, std::uint8_t* __restrict out, std::size_t count) {
    // Byte by byte, so that the compiler turns the interleaved access into vector shuffles.
    for (std::size_t i = 0; i < count; ++i) {
        out[i * 4 + 0] = rgb[i * 3 + 2];
        out[i * 4 + 1] = rgb[i * 3 + 1];
        out[i * 4 + 2] = rgb[i * 3 + 0];
        out[i * 4 + 3] = static_cast<std::uint8_t>(fullAlpha);
    }
}

void greyToBgrx(const std::uint8_t* __restrict grey, std::uint8_t* __restrict out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        store(out + i * 4, grey[i] * 0x010101u | opaqueAlphaBits);
    }
}

bool rgbaToPremultipliedBgra(const std::uint8_t* rgba, std::uint8_t* out, std::size_t count) {
    std::uint32_t allAlpha = fullAlpha;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t pixel = load(rgba + i * 4);
        const std::uint32_t a = pixel >> alphaShift;
        allAlpha &= a;
        if (a == fullAlpha) {
            store(out + i * 4, swapRedAndBlue(pixel));
        } else {
            const std::uint32_t red = multiplyByAlpha(pixel & 0xffu, a);
            const std::uint32_t green = multiplyByAlpha((pixel >> 8) & 0xffu, a);
            const std::uint32_t blue = multiplyByAlpha((pixel >> 16) & 0xffu, a);
            store(out + i * 4, blue | (green << 8) | (red << 16) | (a << alphaShift));
        }
    }
    return allAlpha == fullAlpha;
}

} // namespace marvolen::graphics
