#pragma once
// Turns decoded 8-bit RGBA pixels into premultiplied BGRA, in place and in one pass. Internal to graphics.

#include <cstddef>
#include <cstdint>

namespace marvolen::graphics {

// Converts count pixels at pixels (byte order red, green, blue, alpha) into premultiplied blue, green,
// red, alpha. When mayHaveAlpha is false every alpha is taken to be 255 already and only the channels are
// reordered. Answers whether every pixel has alpha 255.
bool rgbaToPremultipliedBgra(std::uint8_t* pixels, std::size_t count, bool mayHaveAlpha);

} // namespace marvolen::graphics
