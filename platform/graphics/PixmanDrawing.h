#pragma once
// Drawing an image scaled into a pixman target, as BitmapContext::drawImage promises. Internal to
// graphics.
//
// Pixman computes in 16.16 fixed point and clips in 16-bit coordinates, so an image side, a scale factor
// or a source position beyond about 32,000 would not be drawn at all. A large drawing is therefore cut
// into pieces of at most maxPieceSide pixels of source and of target a side, each drawn with the part of
// the image (and a margin of neighbours for the filter) that its pixels sample: every target pixel still
// samples the same image pixels as one whole drawing would.

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageBitmap.h"

#include <pixman.h>

namespace marvolen::graphics {

// Well inside pixman's 16-bit and 16.16 ranges, so offsets and filter margins cannot reach their limits.
inline constexpr int maxPieceSide = 16384;

// Draws the bitmap into the rectangle of target, a PIXMAN_x8r8g8b8 image of width x height pixels, with
// BitmapContext::drawImage's meaning and answer. pieceSide is for tests that draw small images in many
// pieces.
[[nodiscard]] bool drawImageInPieces(pixman_image_t* target, int width, int height, const Rect& rect,
                                     const ImageBitmap& bitmap, int pieceSide = maxPieceSide);

} // namespace marvolen::graphics
