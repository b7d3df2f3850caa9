#include "platform/graphics/PngDecoder.h"

#include "platform/foundation/PixelLayout.h"
#include "platform/graphics/ImageLimits.h"
#include "platform/graphics/PixelConversion.h"
#include "platform/graphics/SpngContext.h"

#include <cstddef>
#include <cstdint>
#include <new>

namespace marvolen::graphics {
namespace {

// Colour types 4 (grey with alpha) and 6 (RGB with alpha) carry an alpha sample in every pixel.
constexpr std::uint8_t colourTypeFlagAlpha = 4;
// Ancillary chunks (text, profiles) are never used here; 16 MiB each, 64 MiB together, is generous for
// real files and bounds what a hostile file can make the decoder hold.
constexpr std::size_t maxAncillaryChunkBytes = 16u * 1024 * 1024;
constexpr std::size_t maxAncillaryCacheBytes = 64u * 1024 * 1024;

// The form in which rows leave the decoder: the narrowest that holds the image, so that an opaque image
// is never widened to alpha by the decoder only to have it dropped again.
enum class RowForm { Grey, Rgb, Rgba };

RowForm rowFormOf(spng_ctx* ctx, const spng_ihdr& header) {
    spng_trns transparency{};
    if ((header.color_type & colourTypeFlagAlpha) || spng_get_trns(ctx, &transparency) == 0) {
        return RowForm::Rgba;
    }
    if (header.color_type == SPNG_COLOR_TYPE_GRAYSCALE && header.bit_depth <= 8) {
        return RowForm::Grey;
    }
    return RowForm::Rgb;
}

spng_format spngFormat(RowForm form) {
    switch (form) {
    case RowForm::Grey: return SPNG_FMT_G8;
    case RowForm::Rgb: return SPNG_FMT_RGB8;
    case RowForm::Rgba: break;
    }
    return SPNG_FMT_RGBA8;
}

std::size_t samplesPerPixel(RowForm form) {
    switch (form) {
    case RowForm::Grey: return 1;
    case RowForm::Rgb: return 3;
    case RowForm::Rgba: break;
    }
    return 4;
}

// Decodes every row straight into the bitmap's rows, one row of the decoder's form at a time, and turns
// it into premultiplied BGRA while it is still in cache. Answers whether it worked and, through opaque,
// whether every pixel came out with alpha 255.
bool decodeRows(spng_ctx* ctx, const spng_ihdr& header, RowForm form, std::uint8_t* pixels, bool& opaque) {
    const std::size_t width = header.width;
    const std::size_t rowBytes = width * foundation::bytesPerPixel;
    // Interlaced rows arrive pass by pass, each writing some pixels of a row: they are decoded as RGBA
    // into the bitmap itself and converted in place once every pass is in.
    const bool interlaced = header.interlace_method != SPNG_INTERLACE_NONE;
    const RowForm decodedForm = interlaced ? RowForm::Rgba : form;
    const std::size_t decodedRowBytes = width * samplesPerPixel(decodedForm);
    std::unique_ptr<std::uint8_t[]> row;
    if (!interlaced) {
        row.reset(new (std::nothrow) std::uint8_t[decodedRowBytes]);
        if (!row) return false;
    }
    if (spng_decode_image(ctx, nullptr, 0, spngFormat(decodedForm), SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE) !=
        0) {
        return false;
    }
    opaque = true;
    int status = 0;
    do {
        spng_row_info info{};
        if (spng_get_row_info(ctx, &info) != 0 || info.row_num >= header.height) return false;
        std::uint8_t* target = pixels + std::size_t{info.row_num} * rowBytes;
        status = spng_decode_row(ctx, interlaced ? target : row.get(), decodedRowBytes);
        if (status != 0 && status != SPNG_EOI) return false;
        if (!interlaced) {
            switch (form) {
            case RowForm::Grey: greyToBgrx(row.get(), target, width); break;
            case RowForm::Rgb: rgbToBgrx(row.get(), target, width); break;
            case RowForm::Rgba: opaque = rgbaToPremultipliedBgra(row.get(), target, width) && opaque; break;
            }
        }
    } while (status != SPNG_EOI);
    if (interlaced) {
        for (std::size_t y = 0; y < header.height; ++y) {
            std::uint8_t* target = pixels + y * rowBytes;
            opaque = rgbaToPremultipliedBgra(target, target, width) && opaque;
        }
    }
    return true;
}

} // namespace

std::shared_ptr<const ImageBitmap> decodePng(const std::uint8_t* data, std::size_t size,
                                             PixelStorageRecycler& recycler) {
    SpngContext ctx{spng_ctx_new(0)};
    if (!ctx) {
        return nullptr;
    }
    if (spng_set_image_limits(ctx.get(), maxImageSide, maxImageSide) != 0 ||
        spng_set_chunk_limits(ctx.get(), maxAncillaryChunkBytes, maxAncillaryCacheBytes) != 0 ||
        spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_DISCARD) != 0 ||
        spng_set_png_buffer(ctx.get(), data, size) != 0) {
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
    // The header and any chunks before the pixel data (tRNS among them) are read by now.
    const RowForm form = rowFormOf(ctx.get(), header);

    // Every byte is written by the decoder, so the memory is not cleared first. Running out of memory is
    // one more way for an image not to load, not an exception for the caller.
    PixelStorage pixels = recycler.acquire(static_cast<std::size_t>(pixelCount * foundation::bytesPerPixel));
    if (!pixels) {
        return nullptr;
    }
    bool opaque = true;
    if (!decodeRows(ctx.get(), header, form, pixels.data(), opaque)) {
        return nullptr;
    }
    // Reading on to IEND turns away a file that was cut off after its pixel data.
    if (spng_decode_chunks(ctx.get()) != 0) {
        return nullptr;
    }
    return std::make_shared<const ImageBitmap>(header.width, header.height, std::move(pixels), opaque);
}

} // namespace marvolen::graphics
