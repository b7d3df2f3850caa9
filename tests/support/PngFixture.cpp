#include "tests/support/PngFixture.h"

#include <spng.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace marvolen::testing {

RgbaImage RgbaImage::filled(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g,
                            std::uint8_t b, std::uint8_t a) {
    RgbaImage image{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = r;
        image.pixels[i + 1] = g;
        image.pixels[i + 2] = b;
        image.pixels[i + 3] = a;
    }
    return image;
}

RgbaImage patternFrame(std::uint32_t width, std::uint32_t height, int index) {
    // Smooth gradients (as camera frames are), offset per index so that every frame differs.
    RgbaImage image = RgbaImage::filled(width, height, 0, 0, 0);
    const int red = (index * 67) % 140;
    const int green = 40 + (index * 31) % 140;
    const int blue = 115 - (index * 43) % 100;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* p = image.at(x, y);
            p[0] = static_cast<std::uint8_t>(red + x * 110 / (width ? width : 1));
            p[1] = static_cast<std::uint8_t>(green + (x + y) * 60 / (width + height));
            p[2] = static_cast<std::uint8_t>(blue + y * 130 / (height ? height : 1));
            p[3] = 255;
        }
    }
    return image;
}

void writePng(const std::filesystem::path& path, const RgbaImage& image, bool asRgb) {
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(SPNG_CTX_ENCODER), &spng_ctx_free);
    std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!ctx || !file) throw std::runtime_error("cannot write " + path.string());
    spng_set_png_file(ctx.get(), file.get());
    spng_ihdr ihdr{};
    ihdr.width = image.width;
    ihdr.height = image.height;
    ihdr.bit_depth = 8;
    ihdr.color_type = asRgb ? SPNG_COLOR_TYPE_TRUECOLOR : SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    spng_set_ihdr(ctx.get(), &ihdr);
    std::vector<std::uint8_t> data;
    if (asRgb) {
        data.reserve(std::size_t{image.width} * image.height * 3);
        for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
            data.insert(data.end(), image.pixels.begin() + static_cast<std::ptrdiff_t>(i),
                        image.pixels.begin() + static_cast<std::ptrdiff_t>(i + 3));
        }
    } else {
        data = image.pixels;
    }
    if (spng_encode_image(ctx.get(), data.data(), data.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) != 0) {
        throw std::runtime_error("cannot encode " + path.string());
    }
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "marvolen-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    std::filesystem::remove_all(path_, ignored);
}

} // namespace marvolen::testing
