/*
 * Checks a caller's pixel buffer and wraps it in a pixman image without copying; drawing passes
 * that image and its size to drawImageInPieces. create() answers null for any description outside
 * the one supported layout or beyond signed 32-bit counts. The context keeps the one reference
 * create() took and drops it on destruction.
 */
#include "platform/graphics/BitmapContext.h"

#include "platform/foundation/PixelLayout.h"
#include "platform/graphics/PixmanDrawing.h"
#include "platform/graphics/PixmanImage.h"

#include <bit>
#include <climits>
#include <cstdint>

namespace marvolen::graphics {
namespace {

using foundation::bytesPerPixel;

// The only component size of the one supported layout.
constexpr std::size_t supportedBitsPerComponent = 8;
// Pixman addresses pixels as 32-bit words and counts rows, strides and offsets in signed 32-bit ints.
constexpr std::size_t pixelAlignment = alignof(std::uint32_t);
constexpr std::size_t maxCount = INT_MAX;

static_assert(std::endian::native == std::endian::little,
              "PIXMAN_x8r8g8b8 is blue, green, red, ignored in memory only on a little-endian machine");

// Answers whether the arguments fit every limit create() needs. The checks run in an order where
// each one keeps the next from overflowing.
bool describesSupportedBitmap(const void* data, std::size_t width, std::size_t height, std::size_t bitsPerComponent,
                              std::size_t bytesPerRow, std::uint32_t bitmapInfo) {
    if (data == nullptr || reinterpret_cast<std::uintptr_t>(data) % pixelAlignment != 0) {
        return false;
    }
    if (bitsPerComponent != supportedBitsPerComponent || bitmapInfo != bitmapInfo32LittleSkipFirst) {
        return false;
    }
    // Bounding width by maxCount / bytesPerPixel keeps the product width * bytesPerPixel below
    // from overflowing, and keeps width within int.
    if (width == 0 || height == 0 || width > maxCount / bytesPerPixel || height > maxCount) {
        return false;
    }
    if (bytesPerRow < width * bytesPerPixel || bytesPerRow % bytesPerPixel != 0 || bytesPerRow > maxCount) {
        return false;
    }
    // Dividing instead of multiplying avoids overflow: 1920 x 1080 with 7680-byte rows passes,
    // since 1080 <= 2147483647 / 7680 = 279620.
    return height <= maxCount / bytesPerRow;
}

} // namespace

std::unique_ptr<BitmapContext> BitmapContext::create(void* data, std::size_t width, std::size_t height,
                                                     std::size_t bitsPerComponent, std::size_t bytesPerRow,
                                                     ColorSpace /*space: device RGB is the only one*/,
                                                     std::uint32_t bitmapInfo) {
    if (!describesSupportedBitmap(data, width, height, bitsPerComponent, bytesPerRow, bitmapInfo)) {
        return nullptr;
    }
    // The checks above keep both sides within int.
    const int pixelWidth = static_cast<int>(width);
    const int pixelHeight = static_cast<int>(height);
    PixmanImage target{pixman_image_create_bits(PIXMAN_x8r8g8b8, pixelWidth, pixelHeight,
                                                static_cast<std::uint32_t*>(data), static_cast<int>(bytesPerRow))};
    if (!target) {
        return nullptr;
    }
    // release() hands the image's reference to the context, whose destructor drops it.
    return std::unique_ptr<BitmapContext>(new BitmapContext(target.release(), pixelWidth, pixelHeight));
}

BitmapContext::~BitmapContext() { pixman_image_unref(target_); }

bool BitmapContext::drawImage(const Rect& rect, const ImageBitmap& bitmap) {
    return drawImageInPieces(target_, width_, height_, rect, bitmap);
}

} // namespace marvolen::graphics
