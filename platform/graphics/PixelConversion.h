#pragma once
// Turns rows of decoded 8-bit pixels into the bitmap's layout, premultiplied BGRA, in one pass each.
// Internal to graphics.

#include <cstddef>
#include <cstdint>

namespace marvolen::graphics {

// count pixels of red, green, blue into blue, green, red, 255.
void rgbToBgrx(const std::uint8_t* rgb, std::uint8_t* out, std::size_t count);

// count grey samples into grey, grey, grey, 255.
void greyToBgrx(const std::uint8_t* grey, std::uint8_t* out, std::size_t count);

// count pixels of straight red, green, blue, alpha into premultiplied blue, green, red, alpha; in and out
// may be the same memory. Answers whether every pixel has alpha 255.
bool rgbaToPremultipliedBgra(const std::uint8_t* rgba, std::uint8_t* out, std::size_t count);

} // namespace marvolen::graphics
