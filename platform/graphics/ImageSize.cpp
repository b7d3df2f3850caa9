#include "platform/graphics/ImageSize.h"

#include "platform/foundation/UniqueFd.h"
#include "platform/graphics/ImageLimits.h"
#include "platform/graphics/SpngContext.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <memory>

namespace marvolen::graphics {
namespace {

// The signature (8 bytes) and the header chunk (length, type, 13 bytes of data, checksum), which a PNG
// must open with.
constexpr std::size_t headerBytes = 8 + 4 + 4 + 13 + 4;

} // namespace

std::optional<PixelSize> imageSizeOfFile(const std::string& path) {
    // Opening does not block on a FIFO, and anything but a regular file is turned away before reading.
    const foundation::UniqueFd fd{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    struct stat status {};
    if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    std::array<unsigned char, headerBytes> header{};
    if (::pread(fd.get(), header.data(), header.size(), 0) != static_cast<ssize_t>(header.size())) {
        return std::nullopt;
    }
    // libspng checks the signature, the header's checksum and its fields, and the side limits.
    const SpngContext ctx{spng_ctx_new(0)};
    spng_ihdr ihdr{};
    if (!ctx || spng_set_image_limits(ctx.get(), maxImageSide, maxImageSide) != 0 ||
        spng_set_png_buffer(ctx.get(), header.data(), header.size()) != 0 || spng_get_ihdr(ctx.get(), &ihdr) != 0) {
        return std::nullopt;
    }
    return PixelSize{ihdr.width, ihdr.height};
}

} // namespace marvolen::graphics
