// Writes a sequence of synthetic PNG frames: a drifting gradient with moving discs and a little grain,
// so that the encoder has motion and texture to work on. Usage:
//   generate-frames FOLDER COUNT WIDTH HEIGHT [grain|smooth]
// "smooth" leaves the grain out, as in frames rendered from an application's screens.

#include <sched.h>
#include <spng.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// The frame index becomes time at 30 per second. Two discs move on sine and cosine paths over a
// gradient. For example, at index 0 on a 640x480 frame, disc one is centred at (320, 384) with a
// radius of 86.4.
std::vector<std::uint8_t> renderFrame(int index, std::uint32_t width, std::uint32_t height, bool grainy) {
    std::vector<std::uint8_t> rgb(std::size_t{width} * height * 3);
    const double t = index / 30.0;
    const double cx1 = width * (0.5 + 0.35 * std::sin(t * 1.3)), cy1 = height * (0.5 + 0.3 * std::cos(t * 0.9));
    const double cx2 = width * (0.5 + 0.3 * std::cos(t * 0.7)), cy2 = height * (0.5 + 0.35 * std::sin(t * 1.1));
    const double r1 = height * 0.18, r2 = height * 0.12;
    // The seed depends only on the index, so a frame's grain is the same whichever worker renders
    // it and in whatever order.
    std::uint32_t seed = 2166136261u ^ static_cast<std::uint32_t>(index);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // The generator advances once per pixel even for smooth frames, so the pixel order
            // fixes the sequence. The grain is the top three bits of the seed minus 4, which is
            // between -4 and 3.
            seed = seed * 1664525u + 1013904223u;
            const int grain = grainy ? static_cast<int>((seed >> 24) & 7) - 4 : 0;
            int r = static_cast<int>(255.0 * x / width + 40 * std::sin(t + y * 0.01));
            int g = static_cast<int>(255.0 * y / height);
            int b = static_cast<int>(128 + 100 * std::sin(t * 2 + x * 0.005));
            if (std::hypot(x - cx1, y - cy1) < r1) { r = 240; g = 200; b = 40; }
            // Where the two discs overlap, the second disc's colour wins because it is written
            // last.
            if (std::hypot(x - cx2, y - cy2) < r2) { r = 30; g = 60; b = 220; }
            std::uint8_t* p = &rgb[(std::size_t{y} * width + x) * 3];
            // The clamp is needed because the red sum can reach 295 before grain, or fall below 0
            // near the left edge.
            p[0] = static_cast<std::uint8_t>(std::clamp(r + grain, 0, 255));
            p[1] = static_cast<std::uint8_t>(std::clamp(g + grain, 0, 255));
            p[2] = static_cast<std::uint8_t>(std::clamp(b + grain, 0, 255));
        }
    }
    return rgb;
}

// The processors this process may run on (its affinity, as taskset sets it), at least one.
unsigned usableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // If the affinity query fails, the program falls back to one worker.
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
}

bool writePng(const std::string& path, const std::vector<std::uint8_t>& rgb, std::uint32_t width, std::uint32_t height) {
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(SPNG_CTX_ENCODER), &spng_ctx_free);
    std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!ctx || !file) return false;
    spng_set_png_file(ctx.get(), file.get());
    spng_ihdr ihdr{};
    ihdr.width = width;
    ihdr.height = height;
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    spng_set_ihdr(ctx.get(), &ihdr);
    return spng_encode_image(ctx.get(), rgb.data(), rgb.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: %s FOLDER COUNT WIDTH HEIGHT [grain|smooth]\n", argv[0]);
        return 2;
    }
    // Grain is on by default, and any sixth argument other than "smooth" also keeps it.
    const bool grainy = argc == 5 || std::string(argv[5]) != "smooth";
    const std::filesystem::path folder = argv[1];
    // A non-numeric COUNT, WIDTH or HEIGHT throws from std::stoi or std::stoul, and the uncaught
    // exception terminates the process.
    const int count = std::stoi(argv[2]);
    const auto width = static_cast<std::uint32_t>(std::stoul(argv[3]));
    const auto height = static_cast<std::uint32_t>(std::stoul(argv[4]));
    // This overload throws std::filesystem::error if the folder cannot be made.
    std::filesystem::create_directories(folder);

    // The shared counter hands out each frame index exactly once across all workers.
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    std::vector<std::thread> workers;
    for (unsigned w = 0, n = usableProcessors(); w < n; ++w) {
        workers.emplace_back([&] {
            // The atomic post-increment claims the next index, and each worker stops once its
            // claimed index reaches count. A failure only sets the flag, so the other frames are
            // still written.
            for (int i = next++; i < count; i = next++) {
                char name[32];
                // Names are zero-padded to five digits and start at 0, so sorting by name gives
                // frame order up to frame 99999.
                std::snprintf(name, sizeof name, "frame%05d.png", i);
                if (!writePng((folder / name).string(), renderFrame(i, width, height, grainy), width, height)) failed = true;
            }
        });
    }
    // All workers are joined before the failure flag is read, so every write has finished.
    for (auto& t : workers) t.join();
    if (failed) {
        std::fprintf(stderr, "could not write every frame into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
