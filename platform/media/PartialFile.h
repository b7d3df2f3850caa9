#pragma once
// Internal: the hidden file a writer writes into, beside its output: ".<name>.partial-XXXXXX" in the
// output's folder, created exclusively. commit() closes it and moves it to the output path, never
// replacing anything that appeared there meanwhile. A file that was not committed is removed when its
// owner is destroyed, so no partial file is left behind after a failure or an abandoned writer.

#include "platform/foundation/Result.h"

#include <cstdint>
#include <memory>
#include <string>

namespace marvolen::media {

class PartialFile {
public:
    // Creates the hidden file for finalPath. The error (CannotCreateFile) names the file and the reason.
    [[nodiscard]] static foundation::Result<std::unique_ptr<PartialFile>> create(const std::string& finalPath);

    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    // Writes all bytes; answers 0 or the POSIX error number of the failed write.
    [[nodiscard]] int write(const std::uint8_t* data, std::size_t size);
    // lseek; answers the new offset or -errno.
    std::int64_t seek(std::int64_t offset, int whence);
    // The file's size, or -errno.
    std::int64_t size() const;

    // Closes the file (a failed close is a write error: data may be lost) and moves it to the output path.
    [[nodiscard]] foundation::Result<void> commit();

    const std::string& finalPath() const { return finalPath_; }
    const std::string& temporaryPath() const { return temporaryPath_; }

private:
    PartialFile(int fd, std::string finalPath, std::string temporaryPath)
        : fd_(fd), finalPath_(std::move(finalPath)), temporaryPath_(std::move(temporaryPath)) {}

    int fd_;
    std::string finalPath_;
    std::string temporaryPath_;
    bool committed_ = false;
};

} // namespace marvolen::media
