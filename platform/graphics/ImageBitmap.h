#pragma once
// The decoded pixels of an image: premultiplied BGRA (byte order blue, green, red, alpha), rows tightly
// packed. An opaque bitmap's alpha bytes are all 255.

#include "platform/foundation/PixelLayout.h"
#include "platform/graphics/PixelStorage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace marvolen::graphics {

class ImageBitmap {
public:
    // Takes pixels that hold at least width * height * 4 bytes.
    ImageBitmap(std::uint32_t width, std::uint32_t height, PixelStorage pixels, bool opaque)
        : width_(width), height_(height), pixels_(std::move(pixels)), opaque_(opaque) {}

    // Copies the pixels, which hold width * height * 4 bytes; for small bitmaps made by hand.
    ImageBitmap(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& pixels, bool opaque);

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    std::size_t bytesPerRow() const { return std::size_t{width_} * foundation::bytesPerPixel; }
    const std::uint8_t* data() const { return pixels_.data(); }
    // The bytes of pixel memory the bitmap holds.
    std::size_t byteSize() const { return pixels_.size(); }
    // True when every pixel has full alpha: drawing it replaces what lies beneath.
    bool isOpaque() const { return opaque_; }

private:
    std::uint32_t width_;
    std::uint32_t height_;
    PixelStorage pixels_;
    bool opaque_;
};

} // namespace marvolen::graphics
