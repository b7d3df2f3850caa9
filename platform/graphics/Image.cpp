#include "platform/graphics/Image.h"

#include "platform/foundation/UniqueFd.h"
#include "platform/graphics/PngDecoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <optional>

namespace marvolen::graphics {
namespace {

struct FileBytes {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
};

// The whole content of the regular file at path, read at once, or nothing when it cannot be opened, is
// not a regular file, is empty or larger than maxPngFileBytes, or cannot be read. Opening does not block
// on a FIFO, and a folder is turned away before anything is read.
std::optional<FileBytes> readRegularFile(const std::string& path) {
    const foundation::UniqueFd fd{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (fd.get() < 0) {
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0 ||
        static_cast<std::uint64_t>(status.st_size) > maxPngFileBytes) {
        return std::nullopt;
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    FileBytes bytes;
    bytes.data.reset(new (std::nothrow) std::uint8_t[size]);
    if (!bytes.data) {
        return std::nullopt;
    }
    // One read takes the whole file; the loop only covers a read that the kernel cuts short. A file that
    // shrinks meanwhile is decoded as far as it goes, and so turned away when cut inside the image.
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd.get(), bytes.data.get() + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (done == 0) {
        return std::nullopt;
    }
    bytes.size = done;
    return bytes;
}

} // namespace

std::shared_ptr<Image> Image::contentsOfFile(const std::string& path) {
    const std::optional<FileBytes> bytes = readRegularFile(path);
    if (!bytes) {
        return nullptr;
    }
    auto bitmap = decodePng(bytes->data.get(), bytes->size, PixelStorageRecycler::shared());
    if (!bitmap) {
        return nullptr;
    }
    return std::make_shared<Image>(std::move(bitmap));
}

} // namespace marvolen::graphics
