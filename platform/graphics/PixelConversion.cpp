#include "platform/graphics/PixelConversion.h"

namespace marvolen::graphics {
namespace {

constexpr std::uint32_t fullAlpha = 255;

// round(c * a / 255) for 8-bit c and a, exactly, without a division.
inline std::uint32_t multiplyByAlpha(std::uint32_t c, std::uint32_t a) {
    const std::uint32_t t = c * a + 128;
    return (t + (t >> 8)) >> 8;
}

} // namespace

bool rgbaToPremultipliedBgra(std::uint8_t* pixels, std::size_t count, bool mayHaveAlpha) {
    if (!mayHaveAlpha) {
        // Swapping the first and third byte of each 32-bit word; a loop the compiler vectorises.
        for (std::size_t i = 0; i < count; ++i) {
            std::uint8_t* p = pixels + i * 4;
            const std::uint8_t red = p[0];
            p[0] = p[2];
            p[2] = red;
        }
        return true;
    }
    std::uint32_t allAlpha = fullAlpha;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* p = pixels + i * 4;
        const std::uint32_t a = p[3];
        allAlpha &= a;
        const std::uint32_t red = p[0];
        if (a == fullAlpha) {
            p[0] = p[2];
            p[2] = static_cast<std::uint8_t>(red);
        } else {
            const std::uint32_t green = p[1];
            const std::uint32_t blue = p[2];
            p[0] = static_cast<std::uint8_t>(multiplyByAlpha(blue, a));
            p[1] = static_cast<std::uint8_t>(multiplyByAlpha(green, a));
            p[2] = static_cast<std::uint8_t>(multiplyByAlpha(red, a));
        }
    }
    return allAlpha == fullAlpha;
}

} // namespace marvolen::graphics
