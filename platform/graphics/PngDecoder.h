#pragma once
// Decodes one PNG stream into a premultiplied BGRA bitmap. Internal to graphics: Image reads files
// through it.

#include "platform/graphics/Image.h"

#include <cstdio>
#include <memory>

namespace marvolen::graphics {

// The bitmap of the PNG that the file holds from its current position, or null when it is not a PNG,
// is truncated or corrupt, or its header claims more than maxImagePixels pixels or a side longer than
// maxImageSide. The file stays open; the caller owns it.
std::shared_ptr<const ImageBitmap> decodePng(std::FILE* file);

} // namespace marvolen::graphics
