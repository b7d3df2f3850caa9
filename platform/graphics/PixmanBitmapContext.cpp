#include "platform/graphics/PixmanBitmapContext.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace marvolen::graphics {
namespace {

constexpr std::size_t bytesPerPixel = 4;

// The first pixel whose centre lies at or after the edge, within [0, limit]. A pixel's centre is half a
// pixel past its index.
int firstPixelFrom(double edge, int limit) {
    const double index = std::ceil(edge - 0.5);
    return static_cast<int>(std::clamp(index, 0.0, static_cast<double>(limit)));
}

// A pixman view of the bitmap's pixels, or null when pixman cannot take its size. Pixman only reads a
// source image, so the pixels are never written through the view.
PixmanImage sourceImage(const ImageBitmap& bitmap) {
    if (bitmap.data() == nullptr || bitmap.width() == 0 || bitmap.height() == 0 || bitmap.width() > INT_MAX ||
        bitmap.height() > INT_MAX || bitmap.bytesPerRow() > INT_MAX) {
        return nullptr;
    }
    // An opaque source lets pixman turn OVER into a plain copy.
    const pixman_format_code_t format = bitmap.isOpaque() ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8;
    auto* pixels = reinterpret_cast<std::uint32_t*>(const_cast<std::uint8_t*>(bitmap.data()));
    return PixmanImage{pixman_image_create_bits(format, static_cast<int>(bitmap.width()),
                                                static_cast<int>(bitmap.height()), pixels,
                                                static_cast<int>(bitmap.bytesPerRow()))};
}

static_assert(bytesPerPixel * 8 == PIXMAN_FORMAT_BPP(PIXMAN_a8r8g8b8));

} // namespace

void PixmanBitmapContext::drawImage(const Rect& rect, const ImageBitmap& bitmap) {
    if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.width) ||
        !std::isfinite(rect.height) || !(rect.width > 0) || !(rect.height > 0)) {
        return;
    }
    // The rectangle in memory's own terms: x to the right, y down from the first row.
    const double left = rect.x;
    const double top = height_ - (rect.y + rect.height);
    const int x0 = firstPixelFrom(left, width_);
    const int x1 = firstPixelFrom(left + rect.width, width_);
    const int y0 = firstPixelFrom(top, height_);
    const int y1 = firstPixelFrom(top + rect.height, height_);
    if (x0 >= x1 || y0 >= y1) {
        return;
    }

    const PixmanImage source = sourceImage(bitmap);
    if (!source) {
        return;
    }
    const double sourceWidth = bitmap.width();
    const double sourceHeight = bitmap.height();

    if (rect.width == sourceWidth && rect.height == sourceHeight && left == std::floor(left) &&
        top == std::floor(top)) {
        // Whole pixels onto whole pixels: no transform, no filter.
        pixman_image_composite32(PIXMAN_OP_OVER, source.get(), nullptr, target_.get(),
                                 static_cast<int>(x0 - left), static_cast<int>(y0 - top), 0, 0, x0, y0, x1 - x0,
                                 y1 - y0);
        return;
    }

    // The transform maps a point of memory to the point of the bitmap drawn there.
    const double scaleX = sourceWidth / rect.width;
    const double scaleY = sourceHeight / rect.height;
    pixman_f_transform mapping;
    pixman_f_transform_init_scale(&mapping, scaleX, scaleY);
    mapping.m[0][2] = -left * scaleX;
    mapping.m[1][2] = -top * scaleY;
    pixman_transform fixedMapping;
    if (!pixman_transform_from_pixman_f_transform(&fixedMapping, &mapping)) {
        return; // Beyond pixman's 16.16 fixed-point range.
    }
    pixman_image_set_transform(source.get(), &fixedMapping);
    pixman_image_set_filter(source.get(), PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // Extending the edge pixels keeps the borders from fading towards transparent black.
    pixman_image_set_repeat(source.get(), PIXMAN_REPEAT_PAD);
    pixman_image_composite32(PIXMAN_OP_OVER, source.get(), nullptr, target_.get(), x0, y0, 0, 0, x0, y0, x1 - x0,
                             y1 - y0);
}

} // namespace marvolen::graphics
