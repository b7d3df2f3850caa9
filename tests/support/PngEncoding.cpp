/*
 * Encodes a PngDescription into an in-memory PNG file through libspng. An encoder context is set
 * to write into its own buffer and given the header, then the palette and tRNS chunk if present;
 * the raw rows are encoded and the finished buffer is copied out. check turns each nonzero libspng
 * status into a std::runtime_error naming the failing call, and the context is freed whether the
 * function returns or throws.
 */
#include "tests/support/PngEncoding.h"

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace marvolen::testing {
namespace {

// Lets unique_ptr free the context on every exit, including when check throws partway through.
struct SpngDeleter {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

// Throws when a libspng call answered an error.
void check(int status, const char* what) {
    if (status != 0) throw std::runtime_error(std::string(what) + ": " + spng_strerror(status));
}

} // namespace

std::vector<std::uint8_t> encodePng(const PngDescription& png) {
    std::unique_ptr<spng_ctx, SpngDeleter> ctx{spng_ctx_new(SPNG_CTX_ENCODER)};
    if (!ctx) throw std::runtime_error("spng_ctx_new failed");
    check(spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1), "spng_set_option");
    spng_ihdr header{};
    header.width = png.width;
    header.height = png.height;
    header.bit_depth = png.bitDepth;
    header.color_type = png.colourType;
    header.interlace_method = png.interlaced ? SPNG_INTERLACE_ADAM7 : SPNG_INTERLACE_NONE;
    check(spng_set_ihdr(ctx.get(), &header), "spng_set_ihdr");
    if (!png.palette.empty()) {
        spng_plte palette{};
        // A palette that is not a whole number of triples loses its trailing bytes: 7 bytes give 2
        // entries. The fourth field of each entry is written as 0, and any entry alphas go in the
        // tRNS chunk instead.
        palette.n_entries = static_cast<std::uint32_t>(png.palette.size() / 3);
        for (std::uint32_t i = 0; i < palette.n_entries; ++i) {
            palette.entries[i] = {png.palette[i * 3], png.palette[i * 3 + 1], png.palette[i * 3 + 2], 0};
        }
        check(spng_set_plte(ctx.get(), &palette), "spng_set_plte");
    }
    if (png.transparency) {
        spng_trns transparency = *png.transparency;
        check(spng_set_trns(ctx.get(), &transparency), "spng_set_trns");
    }
    // SPNG_FMT_RAW takes the rows exactly as stored, with no conversion, and FINALIZE completes
    // the file so the buffer holds a whole PNG.
    check(spng_encode_image(ctx.get(), png.raw.data(), png.raw.size(), SPNG_FMT_RAW, SPNG_ENCODE_FINALIZE),
          "spng_encode_image");
    std::size_t length = 0;
    int error = 0;
    // The caller owns the buffer libspng hands back, so it is released with std::free once its
    // bytes are copied into the vector.
    std::unique_ptr<std::uint8_t, decltype(&std::free)> buffer{
        static_cast<std::uint8_t*>(spng_get_png_buffer(ctx.get(), &length, &error)), &std::free};
    // A null buffer with no error code still throws, because -1 is passed in its place.
    if (!buffer) check(error ? error : -1, "spng_get_png_buffer");
    return {buffer.get(), buffer.get() + length};
}

} // namespace marvolen::testing
