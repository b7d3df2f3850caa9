#pragma once
// The largest image that loads, checked from a PNG's header before any memory is set aside for its
// pixels, and the largest file read to find out.

#include <cstdint>

namespace marvolen::graphics {

// A decoded image is 4 bytes a pixel: 64 Mpixel is 256 MiB, far beyond any video frame H.264 carries.
inline constexpr std::uint64_t maxImagePixels = 64ull * 1024 * 1024;
// The longest side accepted; with maxImagePixels this still allows strips such as 16777216 x 4.
inline constexpr std::uint32_t maxImageSide = 1u << 24;
// The largest file read: the biggest image the limits allow, stored uncompressed at 16 bits a sample
// (512 MiB), with room for the ancillary chunks the decoder keeps.
inline constexpr std::uint64_t maxPngFileBytes = std::uint64_t{640} << 20;

} // namespace marvolen::graphics
