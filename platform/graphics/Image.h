#pragma once
// An image loaded from a file. Any PNG loads: palette (with or without transparency), grey, grey with
// alpha, RGB, RGBA, every bit depth from 1 to 16, Adam7-interlaced or not. The pixels are taken as they
// are stored: no gamma or colour-profile conversion is applied. A path that is missing, not a regular file
// (a folder, say), empty, larger than maxPngFileBytes, not a PNG, truncated or corrupt gives no image,
// and so does a header that claims more than maxImagePixels pixels or a side longer than maxImageSide
// (ImageLimits.h): that size is checked before any memory is set aside for the pixels.
//
// The file is read into memory whole, with one read, and decoded from there; the pixels land in memory
// of PixelStorageRecycler::shared(), so a sequence of same-size frames reuses the same few blocks.

#include "platform/graphics/ImageBitmap.h"
#include "platform/graphics/ImageLimits.h"

#include <memory>
#include <string>

namespace marvolen::graphics {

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
