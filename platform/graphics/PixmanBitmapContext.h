#pragma once
// The bitmap context drawn by pixman: the caller's memory is wrapped as a PIXMAN_x8r8g8b8 image, which on
// a little-endian machine is the blue, green, red, ignored layout. Internal to graphics.
//
// Pixman computes in 16.16 fixed point and clips in 16-bit coordinates, so an image side, a scale factor
// or a source position beyond about 32,000 would not be drawn at all. A large drawing is therefore cut
// into pieces of at most maxPieceSide pixels of source and of target a side, each drawn with the part of
// the image (and a margin of neighbours for the filter) that its pixels sample: every target pixel still
// samples the same image pixels as one whole drawing would.

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/PixmanImage.h"

namespace marvolen::graphics {

// Well inside pixman's 16-bit and 16.16 ranges, so offsets and filter margins cannot reach their limits.
inline constexpr int kMaxPieceSide = 16384;

class PixmanBitmapContext final : public BitmapContext {
public:
    // The target wraps the memory; width and height are its size in pixels. maxPieceSide is for tests
    // that draw small images in many pieces.
    PixmanBitmapContext(PixmanImage target, int width, int height, int maxPieceSide = kMaxPieceSide)
        : target_(std::move(target)), width_(width), height_(height), maxPieceSide_(maxPieceSide) {}

    [[nodiscard]] bool drawImage(const Rect& rect, const ImageBitmap& bitmap) override;

private:
    PixmanImage target_;
    int width_;
    int height_;
    int maxPieceSide_;
};

} // namespace marvolen::graphics
