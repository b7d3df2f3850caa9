// Writes the sample frames that the application package carries: a short animation of a disc moving
// over a gradient, as numbered RGB PNG files. Run by the build:
//   MakeSampleFrames <folder>
// It makes the folder if needed, replaces the frames it names and exits with 0, or prints why it
// failed and exits with 1.

#include <spng.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Two seconds at 30 frames per second: long enough to see motion, small enough to build in a moment.
constexpr int frameCount = 60;
constexpr std::uint32_t frameWidth = 320;
constexpr std::uint32_t frameHeight = 240;
constexpr int bytesPerPixel = 3;
// A disc large enough to follow by eye, in a light grey that no background pixel reaches.
constexpr double discRadius = 36;
constexpr std::uint8_t discGrey = 240;
constexpr double pi = 3.14159265358979323846;

struct SpngContextDeleter {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::uint8_t clampToByte(double value) {
    return static_cast<std::uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, value))));
}

// The frame at that index: a gradient whose hue drifts, with a white disc on a circular path.
std::vector<std::uint8_t> drawFrame(int index) {
    std::vector<std::uint8_t> pixels(std::size_t{frameWidth} * frameHeight * bytesPerPixel);
    const double phase = 2 * pi * index / frameCount;
    const double centreX = frameWidth / 2.0 + std::cos(phase) * frameWidth / 3.0;
    const double centreY = frameHeight / 2.0 + std::sin(phase) * frameHeight / 4.0;
    for (std::uint32_t y = 0; y < frameHeight; ++y) {
        for (std::uint32_t x = 0; x < frameWidth; ++x) {
            std::uint8_t* p = &pixels[(std::size_t{y} * frameWidth + x) * bytesPerPixel];
            const double dx = x - centreX;
            const double dy = y - centreY;
            if (dx * dx + dy * dy <= discRadius * discRadius) {
                p[0] = p[1] = p[2] = discGrey;
                continue;
            }
            // A gradient over the frame whose hue drifts with the phase; the weights are a matter of taste.
            p[0] = clampToByte(60 + 120.0 * x / frameWidth + 40 * std::sin(phase));
            p[1] = clampToByte(40 + 100.0 * y / frameHeight);
            p[2] = clampToByte(150 - 80.0 * x / frameWidth + 40 * std::cos(phase));
        }
    }
    return pixels;
}

bool writePng(const std::filesystem::path& path, std::vector<std::uint8_t>& pixels) {
    const std::unique_ptr<spng_ctx, SpngContextDeleter> ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!ctx || !file) return false;
    spng_ihdr ihdr{};
    ihdr.width = frameWidth;
    ihdr.height = frameHeight;
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    return spng_set_png_file(ctx.get(), file.get()) == 0 && spng_set_ihdr(ctx.get(), &ihdr) == 0 &&
           spng_encode_image(ctx.get(), pixels.data(), pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argc > 0 ? argv[0] : "MakeSampleFrames");
        return 1;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "cannot make %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    for (int i = 0; i < frameCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "frame%03d.png", i + 1);
        std::vector<std::uint8_t> pixels = drawFrame(i);
        if (!writePng(folder / name, pixels)) {
            std::fprintf(stderr, "cannot write %s\n", (folder / name).c_str());
            return 1;
        }
    }
    return 0;
}
