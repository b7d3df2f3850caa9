// Loads arbitrary bytes as a PNG file and draws whatever loads, stretched, into a small bitmap: no crash,
// no leak, no allocation beyond the image limit (libFuzzer's memory limit catches a bomb that gets past).

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The bytes as a file in memory, reachable by path like any frame on disk.
class MemoryFile {
public:
    MemoryFile(const std::uint8_t* data, std::size_t size) : fd_(memfd_create("png", 0)) {
        if (fd_ < 0) std::abort();
        for (std::size_t done = 0; done < size;) {
            const ssize_t n = write(fd_, data + done, size - done);
            if (n <= 0) std::abort();
            done += static_cast<std::size_t>(n);
        }
    }
    ~MemoryFile() { close(fd_); }
    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
    int fd_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const MemoryFile file(data, size);
    const auto image = marvolen::graphics::Image::contentsOfFile(file.path());
    if (!image) return 0;
    const auto bitmap = image->bitmap();
    if (!bitmap || bitmap->width() == 0 || bitmap->height() == 0) std::abort();

    constexpr std::size_t width = 24, height = 16, stride = width * 4 + 8;
    std::vector<std::uint8_t> memory(stride * height, 0x5a);
    const auto context = marvolen::graphics::BitmapContext::create(
        memory.data(), width, height, 8, stride, marvolen::graphics::colorSpaceCreateDeviceRGB(),
        marvolen::graphics::bitmapInfo32LittleSkipFirst);
    if (!context) std::abort();
    if (!context->drawImage({0, 0, double(width), double(height)}, *bitmap)) std::abort();
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t pad = width * 4; pad < stride; ++pad)
            if (memory[y * stride + pad] != 0x5a) std::abort();
    return 0;
}
