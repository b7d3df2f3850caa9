#pragma once
// The one pixel layout of pixel buffers and bitmaps: 32 bits a pixel, bytes blue, green, red, alpha.

#include <cstddef>

namespace marvolen::foundation {

inline constexpr std::size_t bytesPerPixel = 4;

} // namespace marvolen::foundation
