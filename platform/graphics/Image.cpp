#include "platform/graphics/Image.h"

#include "platform/graphics/PngDecoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace marvolen::graphics {
namespace {

// The one owner of an open file descriptor until it is handed on.
class UniqueFd {
public:
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// The file at path opened for reading, or null when it cannot be opened or is not a regular file.
// Opening does not block on a FIFO, and a folder is turned away before anything is read.
UniqueFile openRegularFile(const std::string& path) {
    UniqueFd fd{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (fd.get() < 0) {
        return nullptr;
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return nullptr;
    }
    UniqueFile file{::fdopen(fd.get(), "rb")};
    if (file) {
        fd.release(); // The stream owns the descriptor now.
    }
    return file;
}

} // namespace

std::shared_ptr<Image> Image::contentsOfFile(const std::string& path) {
    const UniqueFile file = openRegularFile(path);
    if (!file) {
        return nullptr;
    }
    auto bitmap = decodePng(file.get());
    if (!bitmap) {
        return nullptr;
    }
    return std::make_shared<Image>(std::move(bitmap));
}

} // namespace marvolen::graphics
