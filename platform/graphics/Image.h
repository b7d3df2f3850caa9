#pragma once
// An image loaded from a file. Any PNG loads: palette, grey, 8 and 16 bits, interlaced, with or without
// alpha. A file that is missing, not a PNG, truncated or corrupt, or whose header claims more than
// maxImagePixels pixels, gives no image; nothing is allocated for a size the header merely claims.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace marvolen::graphics {

// A decoded image is 4 bytes a pixel: 64 Mpixel is 256 MiB, far beyond any video frame H.264 carries.
inline constexpr std::uint64_t maxImagePixels = 64ull * 1024 * 1024;

// The decoded pixels: premultiplied BGRA (byte order blue, green, red, alpha), rows tightly packed.
class ImageBitmap {
public:
    ImageBitmap(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels, bool opaque)
        : width_(width), height_(height), pixels_(std::move(pixels)), opaque_(opaque) {}

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    std::size_t bytesPerRow() const { return std::size_t{width_} * 4; }
    const std::uint8_t* data() const { return pixels_.data(); }
    // True when every pixel has full alpha: drawing it replaces what lies beneath.
    bool isOpaque() const { return opaque_; }

private:
    std::uint32_t width_;
    std::uint32_t height_;
    std::vector<std::uint8_t> pixels_;
    bool opaque_;
};

class Image {
public:
    // The image in the file, or null.
    static std::shared_ptr<Image> contentsOfFile(const std::string& path);

    explicit Image(std::shared_ptr<const ImageBitmap> bitmap) : bitmap_(std::move(bitmap)) {}

    // The image's bitmap, or null.
    std::shared_ptr<const ImageBitmap> bitmap() const { return bitmap_; }

private:
    std::shared_ptr<const ImageBitmap> bitmap_;
};

} // namespace marvolen::graphics
