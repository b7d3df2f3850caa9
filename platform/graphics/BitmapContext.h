#pragma once
// An RGB bitmap context over memory that the caller owns (a pixel buffer's), with the caller's row stride.
// The context draws straight into that memory: there is no bitmap of its own and nothing is copied back.
// The one layout supported is bitmapInfo32LittleSkipFirst: 32-bit little-endian pixels whose most
// significant byte is skipped, so memory reads blue, green, red, ignored; what drawing leaves in the
// ignored byte is not promised. Drawing uses the bottom-left origin: a rectangle at y = 0 touches the
// last row in memory, and an image drawn into (0, 0, width, height) covers the bitmap upright, its top
// row in the first row of memory. Bytes between the end of a row's pixels and the next row are never
// touched. The memory must outlive the context and may not be used by anyone else while it draws.

#include "platform/graphics/ImageBitmap.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// Pixman's image, which only the graphics sources see whole.
union pixman_image;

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

class BitmapContext final {
public:
    // A context, or null when the arguments describe no bitmap this supports: other bitmap infos or
    // component sizes than 8, null memory or memory not aligned to 4 bytes, a width or height of zero, a
    // stride smaller than width * 4 or not a multiple of 4, or a bitmap whose rows, stride or total size
    // do not fit a signed 32-bit count.
    [[nodiscard]] static std::unique_ptr<BitmapContext> create(void* data, std::size_t width, std::size_t height,
                                                               std::size_t bitsPerComponent, std::size_t bytesPerRow,
                                                               ColorSpace space, std::uint32_t bitmapInfo);

    ~BitmapContext();
    BitmapContext(const BitmapContext&) = delete;
    BitmapContext& operator=(const BitmapContext&) = delete;

    // Scales the bitmap to the rectangle (aspect ratio not kept, nothing tiled, bilinear filtering, the
    // edge pixels extended rather than faded) and composites it, premultiplied, over what the memory
    // holds. The pixels whose centres lie inside the rectangle are drawn, each fully; the rest of the
    // memory is left as it was. A rectangle with no area, or one that is not finite, draws nothing. Any
    // bitmap size and scale is drawn. Answers false when the drawing could not be made (a bitmap without
    // pixels, or no memory for the drawing's own state); the memory may then be partly drawn.
    [[nodiscard]] bool drawImage(const Rect& rect, const ImageBitmap& bitmap);

private:
    // Takes over the reference to target, which wraps the memory; width and height are its size in pixels.
    BitmapContext(pixman_image* target, int width, int height) : target_(target), width_(width), height_(height) {}

    pixman_image* target_;
    int width_;
    int height_;
};

} // namespace marvolen::graphics
