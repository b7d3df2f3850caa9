#pragma once
// An image loaded from a file. Any PNG loads: palette (with or without transparency), grey, grey with
// alpha, RGB, RGBA, every bit depth from 1 to 16, Adam7-interlaced or not. The pixels are taken as they
// are stored: no gamma or colour-profile conversion is applied. A path that is missing, not a regular file
// (a folder, say), empty, larger than maxPngFileBytes, not a PNG, truncated or corrupt gives no image,
// and so does a header that claims more than maxImagePixels pixels or a side longer than maxImageSide:
// that size is checked before any memory is set aside for the pixels.
//
// The file is read into memory whole, with one read, and decoded from there; the pixels land in memory
// of PixelStorageRecycler::shared(), so a sequence of same-size frames reuses the same few blocks.

#include "platform/graphics/PixelStorage.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace marvolen::graphics {

// A decoded image is 4 bytes a pixel: 64 Mpixel is 256 MiB, far beyond any video frame H.264 carries.
inline constexpr std::uint64_t maxImagePixels = 64ull * 1024 * 1024;
// The longest side accepted; with maxImagePixels this still allows strips such as 16777216 x 4.
inline constexpr std::uint32_t maxImageSide = 1u << 24;
// The largest file read: the biggest image the limits allow, stored uncompressed at 16 bits a sample
// (512 MiB), with room for the ancillary chunks the decoder keeps.
inline constexpr std::uint64_t maxPngFileBytes = std::uint64_t{640} << 20;

// The decoded pixels: premultiplied BGRA (byte order blue, green, red, alpha), rows tightly packed. An
// opaque bitmap's alpha bytes are all 255.
class ImageBitmap {
public:
    // Takes pixels that hold at least width * height * 4 bytes.
    ImageBitmap(std::uint32_t width, std::uint32_t height, PixelStorage pixels, bool opaque)
        : width_(width), height_(height), pixels_(std::move(pixels)), opaque_(opaque) {}

    // Copies the pixels, which hold width * height * 4 bytes; for small bitmaps made by hand.
    ImageBitmap(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& pixels, bool opaque);

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    std::size_t bytesPerRow() const { return std::size_t{width_} * 4; }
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

class Image {
public:
    // The image in the file, or null.
    [[nodiscard]] static std::shared_ptr<Image> contentsOfFile(const std::string& path);

    explicit Image(std::shared_ptr<const ImageBitmap> bitmap) : bitmap_(std::move(bitmap)) {}

    // The image's bitmap, or null.
    std::shared_ptr<const ImageBitmap> bitmap() const { return bitmap_; }

private:
    std::shared_ptr<const ImageBitmap> bitmap_;
};

} // namespace marvolen::graphics
