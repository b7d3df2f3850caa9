#include "platform/graphics/Image.h"

#include <cassert>
#include <cstring>

namespace marvolen::graphics {

ImageBitmap::ImageBitmap(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& pixels,
                         bool opaque)
    : width_(width), height_(height), pixels_(std::make_unique_for_overwrite<std::uint8_t[]>(pixels.size())),
      opaque_(opaque) {
    assert(pixels.size() == std::size_t{width} * height * 4);
    if (!pixels.empty()) {
        std::memcpy(pixels_.get(), pixels.data(), pixels.size());
    }
}

} // namespace marvolen::graphics
