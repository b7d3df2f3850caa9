#pragma once
// Decodes one PNG held in memory into a premultiplied BGRA bitmap. Internal to graphics: Image reads
// files through it.

#include "platform/graphics/ImageBitmap.h"
#include "platform/graphics/PixelStorage.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace marvolen::graphics {

// The bitmap of the PNG in the size bytes at data, its pixels in memory from the recycler, or null when
// the bytes are not a PNG, are truncated or corrupt, or the header claims more than maxImagePixels pixels
// or a side longer than maxImageSide. The bytes are only read, and not kept.
std::shared_ptr<const ImageBitmap> decodePng(const std::uint8_t* data, std::size_t size,
                                             PixelStorageRecycler& recycler);

} // namespace marvolen::graphics
