/*
 * Builds a bitmap by copying a byte vector into its own pixel storage, allocated outside any
 * recycler.
 */
#include "platform/graphics/ImageBitmap.h"

#include "platform/foundation/Check.h"

#include <cstring>

namespace marvolen::graphics {

ImageBitmap::ImageBitmap(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& pixels,
                         bool opaque)
    : width_(width), height_(height), pixels_(PixelStorage::allocate(pixels.size())),
      opaque_(opaque) {
    MARVOLEN_CHECK(pixels.size() == std::size_t{width} * height * foundation::bytesPerPixel);
    // An empty vector or a failed allocation leaves the storage empty, so nothing is copied and
    // data() stays null.
    if (!pixels.empty() && pixels_) {
        std::memcpy(pixels_.data(), pixels.data(), pixels.size());
    }
}

} // namespace marvolen::graphics
