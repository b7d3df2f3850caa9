#pragma once
#ifndef MARVOLEN_MEDIA_INTERNAL
#error "internal to platform/media"
#endif
// The file a writer writes into before it takes the output's name. Preferably an unnamed
// file in the output's folder (O_TMPFILE), which no listing shows and which vanishes with the process
// however it ends, even by SIGKILL or a power cut; where the file system cannot make one, a hidden
// ".<name>.partial-XXXXXX" beside the output, created exclusively, removed when its owner goes
// uncommitted and by a stop's immediate end (foundation/ProcessStop.h).
//
// commit() flushes the file to disk and only then gives it the output's name, then flushes the folder,
// so a finished file survives a crash. The name only ever holds a whole file: when something appeared
// at the output meanwhile (the writer's caller removed what stood there first), it is replaced in one
// step (a rename), never written over; a folder there is not replaced.

#include "platform/foundation/Result.h"

#include <cstdint>
#include <memory>
#include <string>

namespace marvolen::media {

class PartialFile {
public:
    enum class Backing { Unnamed, Named };

    // Creates the file for finalPath; `Named` skips the unnamed kind (to test the fallback). The error
    // (CannotCreateFile) names the file and the reason.
    [[nodiscard]] static foundation::Result<std::unique_ptr<PartialFile>> create(const std::string& finalPath,
                                                                               Backing preferred = Backing::Unnamed);

    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    // Writes all bytes. A failure (WriteFailed) keeps the system's error number as its cause.
    [[nodiscard]] foundation::Result<void> write(const std::uint8_t* data, std::size_t size);
    // lseek: the new offset.
    [[nodiscard]] foundation::Result<std::int64_t> seek(std::int64_t offset, int whence);
    // The file's size.
    [[nodiscard]] foundation::Result<std::int64_t> size() const;

    // Flushes and closes the file (a failure is a write error: data may be lost) and gives it the
    // output's name.
    [[nodiscard]] foundation::Result<void> commit();

    // Removes every hidden file not yet committed, at once, whatever its owner is doing: for the
    // process's immediate end (an unnamed file needs nothing: it goes with the process).
    static void removeEveryHiddenFileNow();

    Backing backing() const { return temporaryPath_.empty() ? Backing::Unnamed : Backing::Named; }
    const std::string& finalPath() const { return finalPath_; }
    // The hidden file's path; empty for an unnamed file.
    const std::string& temporaryPath() const { return temporaryPath_; }

private:
    PartialFile(int fd, std::string finalPath, std::string temporaryPath);

    [[nodiscard]] foundation::Result<void> linkIntoPlace();

    int fd_;
    std::string finalPath_;
    std::string temporaryPath_;
    bool committed_ = false;
};

} // namespace marvolen::media
