#pragma once
// An RGB bitmap context over memory that the caller owns (a pixel buffer's), with the caller's row stride.
// The one layout supported is bitmapInfo32LittleSkipFirst: 32-bit little-endian pixels whose most
// significant byte is skipped, so memory reads blue, green, red, ignored. Drawing uses the bottom-left
// origin: a rectangle at y = 0 touches the last row in memory.

#include "platform/graphics/Image.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace marvolen::graphics {

// Byte order 32 little (0x2000) | alpha none-skip-first (6).
inline constexpr std::uint32_t bitmapInfo32LittleSkipFirst = 8198;

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

enum class ColorSpace { DeviceRGB };

inline ColorSpace colorSpaceCreateDeviceRGB() { return ColorSpace::DeviceRGB; }

class BitmapContext {
public:
    // A context, or null when the arguments describe no bitmap this supports (other bitmap infos or
    // component sizes, null memory, a width or height of zero, a stride smaller than width * 4).
    static std::unique_ptr<BitmapContext> create(void* data, std::size_t width, std::size_t height,
                                                 std::size_t bitsPerComponent, std::size_t bytesPerRow,
                                                 ColorSpace space, std::uint32_t bitmapInfo);

    virtual ~BitmapContext() = default;

    // Scales the bitmap to the rectangle (aspect ratio not kept, nothing tiled, bilinear filtering) and
    // composites it, premultiplied, over what the memory holds.
    virtual void drawImage(const Rect& rect, const ImageBitmap& bitmap) = 0;
};

} // namespace marvolen::graphics
