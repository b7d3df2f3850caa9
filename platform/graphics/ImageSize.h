#pragma once
// The pixel size an image file declares, read from its header alone: nothing is decoded and no memory is
// set aside for pixels, so a caller can budget for a frame before loading it. A file that
// Image::contentsOfFile cannot load may still have a size here (its pixel data may be corrupt); a file
// without one (missing, not a regular file, not a PNG, a header beyond maxImageSide) does not load.

#include <cstdint>
#include <optional>
#include <string>

namespace marvolen::graphics {

struct PixelSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

[[nodiscard]] std::optional<PixelSize> imageSizeOfFile(const std::string& path);

} // namespace marvolen::graphics
