#pragma once
// The bitmap context drawn by pixman: the caller's memory is wrapped as a PIXMAN_x8r8g8b8 image, which on
// a little-endian machine is the blue, green, red, ignored layout. Internal to graphics.

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/PixmanImage.h"

namespace marvolen::graphics {

class PixmanBitmapContext final : public BitmapContext {
public:
    // The target wraps the memory; width and height are its size in pixels.
    PixmanBitmapContext(PixmanImage target, int width, int height)
        : target_(std::move(target)), width_(width), height_(height) {}

    void drawImage(const Rect& rect, const ImageBitmap& bitmap) override;

private:
    PixmanImage target_;
    int width_;
    int height_;
};

} // namespace marvolen::graphics
