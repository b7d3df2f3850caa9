#include "platform/graphics/PngDecoder.h"

#include "platform/graphics/PixelConversion.h"

#include <spng.h>

#include <cstddef>
#include <cstdint>
#include <new>

namespace marvolen::graphics {
namespace {

// Colour types 4 (grey with alpha) and 6 (RGB with alpha) carry an alpha sample in every pixel.
constexpr std::uint8_t colourTypeFlagAlpha = 4;
// Blue, green, red and alpha, a byte each.
constexpr std::uint64_t bytesPerPixel = 4;
// Ancillary chunks (text, profiles) are never used here; 16 MiB each, 64 MiB together, is generous for
// real files and bounds what a hostile file can make the decoder hold.
constexpr std::size_t maxAncillaryChunkBytes = 16u * 1024 * 1024;
constexpr std::size_t maxAncillaryCacheBytes = 64u * 1024 * 1024;

struct SpngContextDeleter {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using SpngContext = std::unique_ptr<spng_ctx, SpngContextDeleter>;

// Whether the decoded pixels can hold any alpha other than 255: an alpha channel or a tRNS chunk.
bool mayHaveAlpha(spng_ctx* ctx, const spng_ihdr& header) {
    if (header.color_type & colourTypeFlagAlpha) {
        return true;
    }
    spng_trns transparency{};
    return spng_get_trns(ctx, &transparency) == 0;
}

} // namespace

std::shared_ptr<const ImageBitmap> decodePng(std::FILE* file) {
    SpngContext ctx{spng_ctx_new(0)};
    if (!ctx) {
        return nullptr;
    }
    if (spng_set_image_limits(ctx.get(), maxImageSide, maxImageSide) != 0 ||
        spng_set_chunk_limits(ctx.get(), maxAncillaryChunkBytes, maxAncillaryCacheBytes) != 0 ||
        spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_DISCARD) != 0 ||
        spng_set_png_file(ctx.get(), file) != 0) {
        return nullptr;
    }
#ifdef MARVOLEN_FUZZING
    // A mutated input almost never keeps its chunk checksums right; the fuzz build uses the chunks as
    // they stand so that mutations reach the decoder instead of the checksum test.
    if (spng_set_crc_action(ctx.get(), SPNG_CRC_USE, SPNG_CRC_USE) != 0) {
        return nullptr;
    }
#endif

    // Reading the header checks the signature, the header's checksum and the side limits.
    spng_ihdr header{};
    if (spng_get_ihdr(ctx.get(), &header) != 0) {
        return nullptr;
    }
    const std::uint64_t pixelCount = std::uint64_t{header.width} * header.height;
    if (pixelCount == 0 || pixelCount > maxImagePixels) {
        return nullptr;
    }

    std::size_t byteCount = 0;
    if (spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &byteCount) != 0 || byteCount != pixelCount * bytesPerPixel) {
        return nullptr;
    }
    // Every byte is written by the decoder, so the memory is not cleared first. Running out of memory is
    // one more way for an image not to load, not an exception for the caller.
    std::unique_ptr<std::uint8_t[]> pixels{new (std::nothrow) std::uint8_t[byteCount]};
    if (!pixels) {
        return nullptr;
    }
    if (spng_decode_image(ctx.get(), pixels.get(), byteCount, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0) {
        return nullptr;
    }
    // Reading on to IEND turns away a file that was cut off after its pixel data.
    if (spng_decode_chunks(ctx.get()) != 0) {
        return nullptr;
    }
    const bool opaque = rgbaToPremultipliedBgra(pixels.get(), pixelCount, mayHaveAlpha(ctx.get(), header));
    return std::make_shared<const ImageBitmap>(header.width, header.height, std::move(pixels), opaque);
}

} // namespace marvolen::graphics
