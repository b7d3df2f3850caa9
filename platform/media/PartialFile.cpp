/*
 * Creates the hidden output file under a random six-letter suffix with an exclusive open, retrying
 * on name clashes. It writes and seeks through the file's descriptor. On commit it closes the file
 * and renames it onto the output path without replacing anything. The destructor closes a
 * descriptor that is still open and unlinks the hidden file unless commit succeeded, so the
 * object's lifetime bounds the file's. write, seek and size report POSIX numbers; create and
 * commit report writer errors that quote the file.
 */
#include "platform/media/PartialFile.h"

#include "platform/foundation/FileManager.h"
#include "platform/media/MediaErrors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace marvolen::media {
namespace {

// Random letters in the hidden name, as mkstemp uses; tries before giving up on name clashes.
constexpr int kRandomLetters = 6;
constexpr int kCreateAttempts = 100;
// The output's name is cut to this many bytes in the hidden name, which must stay within NAME_MAX (255).
constexpr std::size_t kMaxNameBytes = 200;
// Permissions before the umask, as any newly created file gets.
constexpr mode_t kFileMode = 0666;

std::string randomLetters(std::mt19937& generator) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // sizeof counts the terminating NUL, so the last index is sizeof - 2: 62 characters, indices 0
    // to 61.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
    std::string letters;
    for (int i = 0; i < kRandomLetters; ++i) {
        letters += alphabet[pick(generator)];
    }
    return letters;
}

foundation::Error createError(int posixCode, const std::string& finalPath) {
    const std::string folder = foundation::FileManager::pathByDeletingLastPathComponent(finalPath);
    std::string message = "Cannot create the file " + quotedName(finalPath);
    if (!folder.empty()) {
        message += " in the folder " + quotedName(folder);
    }
    message += ": ";
    // ENOENT gets its own wording; any other code uses strerror, as in "Cannot create the file
    // “a.mp4” in the folder “out”: Permission denied."
    message += posixCode == ENOENT ? "the folder doesn't exist" : std::strerror(posixCode);
    return writerError(WriterErrorCode::CannotCreateFile, message + ".");
}

// Moves from to to unless something exists at to.
int renameWithoutReplacing(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // EINVAL or ENOSYS mean the flag or the call is unsupported. Any other failure, including
    // EEXIST for an existing target, is returned as it is.
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // The file system cannot rename without replacing; a hard link fails the same way on an existing name.
    if (link(from.c_str(), to.c_str()) != 0) {
        return errno;
    }
    // Once the link exists the file is in place; from is only a second name, and the result of
    // removing it is not checked.
    unlink(from.c_str());
    return 0;
}

} // namespace

foundation::Result<std::unique_ptr<PartialFile>> PartialFile::create(const std::string& finalPath) {
    const std::string folder = foundation::FileManager::pathByDeletingLastPathComponent(finalPath);
    const std::size_t slash = finalPath.rfind('/');
    std::string name = slash == std::string::npos ? finalPath : finalPath.substr(slash + 1);
    if (name.size() > kMaxNameBytes) {
        name.resize(kMaxNameBytes);
    }
    // For the output "/tmp/out.mp4" in the folder "/tmp" the prefix is "/tmp/.out.mp4.partial-".
    // The root folder adds no second slash, and an empty folder gives a relative name.
    const std::string prefix =
        (folder.empty() ? std::string() : (folder == "/" ? folder : folder + "/")) + "." + name + ".partial-";
    std::random_device seed;
    std::mt19937 generator(seed());
    int lastError = EEXIST;
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        std::string path = prefix + randomLetters(generator);
        // O_EXCL makes the open fail with EEXIST rather than open an existing file, so a file
        // already present is never taken over. Any error other than EEXIST ends the attempts at
        // once.
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
        if (fd >= 0) {
            return std::unique_ptr<PartialFile>(new PartialFile(fd, finalPath, std::move(path)));
        }
        lastError = errno;
        if (lastError != EEXIST) {
            break;
        }
    }
    return createError(lastError, finalPath);
}

PartialFile::~PartialFile() {
    if (fd_ >= 0) {
        close(fd_);
    }
    // After a successful commit the hidden path no longer exists, so only an uncommitted file is
    // unlinked.
    if (!committed_) {
        unlink(temporaryPath_.c_str());
    }
}

int PartialFile::write(const std::uint8_t* data, std::size_t size) {
    // write may take fewer bytes than asked; the loop moves past what was written and retries
    // after EINTR.
    while (size > 0) {
        const ssize_t written = ::write(fd_, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

std::int64_t PartialFile::seek(std::int64_t offset, int whence) {
    const off_t position = lseek(fd_, offset, whence);
    return position < 0 ? -errno : position;
}

std::int64_t PartialFile::size() const {
    struct stat st {};
    return fstat(fd_, &st) == 0 ? st.st_size : -errno;
}

foundation::Result<void> PartialFile::commit() {
    const int fd = fd_;
    // fd_ is cleared before close so that the destructor never closes the descriptor again, even
    // when close fails; the hidden file is then still unlinked by the destructor.
    fd_ = -1;
    if (close(fd) != 0) {
        return writerError(WriterErrorCode::WriteFailed,
                           "Cannot write the file " + quotedName(finalPath_) + ": " + std::strerror(errno) + ".");
    }
    if (const int error = renameWithoutReplacing(temporaryPath_, finalPath_); error != 0) {
        return writerError(WriterErrorCode::WriteFailed, "Cannot move the finished file into place at " +
                                                             quotedName(finalPath_) + ": " + std::strerror(error) +
                                                             ".");
    }
    // Set only after the rename, so any earlier failure leaves the hidden file for the destructor
    // to remove.
    committed_ = true;
    return {};
}

} // namespace marvolen::media
