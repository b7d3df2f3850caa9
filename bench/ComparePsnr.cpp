// Measures how close a video comes to the PNG frames it was made from: decodes every frame, converts it
// back to 8-bit RGB with the matrix and range the stream is tagged with (untagged streams as BT.601
// limited range, as players take them), and prints the PSNR in dB over all frames and channels, from the
// total squared error. The conversion is bicubic with accurate rounding and full chroma interpolation,
// so that the measurement itself does not blur the chroma. Frames are matched to the PNGs of the folder
// in the order of their names; PNGs with alpha are composited over black. Usage:
//   rgb-psnr VIDEO FRAMES_FOLDER

#include "testing/video/RgbConverter.h"
#include "testing/video/VideoDecoder.h"

#include <spng.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct SpngFree {
    void operator()(spng_ctx* c) const { spng_ctx_free(c); }
};

struct RgbImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgb; // rows tightly packed
};

RgbImage readPng(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.eof() && in.fail()) throw std::runtime_error("cannot read " + path.string());
    std::unique_ptr<spng_ctx, SpngFree> ctx(spng_ctx_new(0));
    if (!ctx) throw std::runtime_error("spng_ctx_new failed");
    // Frames far larger than the library's default limits are what the large-frame benchmark uses.
    spng_set_image_limits(ctx.get(), 1u << 30, 1u << 30);
    spng_set_chunk_limits(ctx.get(), 1u << 30, 1u << 30);
    spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size());
    spng_ihdr ihdr{};
    if (const int e = spng_get_ihdr(ctx.get(), &ihdr)) throw std::runtime_error(path.string() + ": " + spng_strerror(e));
    std::size_t size = 0;
    if (const int e = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size)) {
        throw std::runtime_error(path.string() + ": " + spng_strerror(e));
    }
    std::vector<std::uint8_t> rgba(size);
    if (const int e = spng_decode_image(ctx.get(), rgba.data(), rgba.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS)) {
        throw std::runtime_error(path.string() + ": " + spng_strerror(e));
    }
    RgbImage image{ihdr.width, ihdr.height, std::vector<std::uint8_t>(size / 4 * 3)};
    for (std::size_t i = 0, n = size / 4; i < n; ++i) {
        const unsigned a = rgba[i * 4 + 3];
        for (int c = 0; c < 3; ++c) {
            image.rgb[i * 3 + c] = static_cast<std::uint8_t>((rgba[i * 4 + c] * a + 127) / 255);
        }
    }
    return image;
}

// The video's frames in RGB, converted bicubic with accurate rounding and full chroma interpolation.
class RgbFrames {
public:
    explicit RgbFrames(const std::string& path)
        : decoder_(path, 0), converter_(SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT) {}

    // The next frame in RGB, or false at the end of the stream.
    bool next(RgbImage& out) {
        const AVFrame* frame = decoder_.next();
        if (frame == nullptr) return false;
        converter_.convert(*frame, out.rgb);
        out.width = static_cast<std::uint32_t>(frame->width);
        out.height = static_cast<std::uint32_t>(frame->height);
        return true;
    }

private:
    marvolen::testing::VideoDecoder decoder_;
    marvolen::testing::RgbConverter converter_;
};

std::vector<std::filesystem::path> pngsIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".png") paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s VIDEO FRAMES_FOLDER\n", argv[0]);
        return 2;
    }
    try {
        const std::vector<std::filesystem::path> pngs = pngsIn(argv[2]);
        RgbFrames decoder(argv[1]);
        RgbImage decoded;
        std::uint64_t squared = 0, samples = 0;
        std::size_t count = 0;
        while (decoder.next(decoded)) {
            if (count == pngs.size()) throw std::runtime_error("the video has more frames than the folder has PNGs");
            const RgbImage source = readPng(pngs[count]);
            if (source.width != decoded.width || source.height != decoded.height) {
                throw std::runtime_error("frame " + std::to_string(count) + " is " + std::to_string(decoded.width) +
                                         "x" + std::to_string(decoded.height) + ", its PNG " +
                                         std::to_string(source.width) + "x" + std::to_string(source.height));
            }
            for (std::size_t i = 0; i < source.rgb.size(); ++i) {
                const int d = int{decoded.rgb[i]} - int{source.rgb[i]};
                squared += static_cast<std::uint64_t>(d * d);
            }
            samples += source.rgb.size();
            ++count;
        }
        if (count == 0) throw std::runtime_error("the video has no frames");
        if (count != pngs.size()) {
            throw std::runtime_error("the video has " + std::to_string(count) + " frames, the folder " +
                                     std::to_string(pngs.size()) + " PNGs");
        }
        if (squared == 0) {
            std::printf("inf\n");
        } else {
            const double mse = static_cast<double>(squared) / static_cast<double>(samples);
            std::printf("%.3f\n", 10 * std::log10(255.0 * 255.0 / mse));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rgb-psnr: %s\n", e.what());
        return 1;
    }
    return 0;
}
