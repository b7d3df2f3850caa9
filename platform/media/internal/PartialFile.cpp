#include "platform/media/internal/PartialFile.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/PathComponents.h"
#include "platform/foundation/ThreadSafety.h"
#include "platform/media/internal/MediaErrors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace marvolen::media {
namespace {

// Random letters in the hidden name, as mkstemp uses; tries before giving up on name clashes.
constexpr int randomLetterCount = 6;
constexpr int createAttempts = 100;
// The output's name is cut to this many bytes in the hidden name, which must stay within NAME_MAX (255).
constexpr std::size_t maxNameBytes = 200;
// Permissions before the umask, as any newly created file gets.
constexpr mode_t fileMode = 0666;

// The hidden files alive, for an immediate end; never destroyed, so it serves until the very end.
struct HiddenFiles {
    foundation::Mutex mutex;
    std::set<const PartialFile*> files MARVOLEN_GUARDED_BY(mutex);
};

HiddenFiles& hiddenFiles() {
    static HiddenFiles* const files = new HiddenFiles;
    return *files;
}

std::string randomLetters(std::mt19937& generator) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
    std::string letters;
    for (int i = 0; i < randomLetterCount; ++i) {
        letters += alphabet[pick(generator)];
    }
    return letters;
}

// The folder to open for a path's folder: "." for a bare name.
std::string openableFolder(const std::string& folder) {
    return folder.empty() ? std::string(".") : folder;
}

// ".<name>.partial-" in the output's folder; random letters complete it.
std::string hiddenPrefix(const std::string& finalPath) {
    const std::string folder = foundation::FileManager::pathByDeletingLastPathComponent(finalPath);
    std::string name(foundation::lastPathComponent(finalPath));
    if (name.size() > maxNameBytes) {
        name.resize(maxNameBytes);
    }
    return (folder.empty() ? std::string() : (folder == "/" ? folder : folder + "/")) + "." + name + ".partial-";
}

// Calls make(path) with fresh hidden names until it answers anything but EEXIST; answers that and the path.
template <class Make>
std::pair<int, std::string> withHiddenName(const std::string& finalPath, Make make) {
    const std::string prefix = hiddenPrefix(finalPath);
    std::random_device seed;
    std::mt19937 generator(seed());
    int error = EEXIST;
    std::string path;
    for (int attempt = 0; attempt < createAttempts && error == EEXIST; ++attempt) {
        path = prefix + randomLetters(generator);
        error = make(path);
    }
    return {error, path};
}

foundation::Error createError(int posixCode, const std::string& finalPath) {
    const std::string folder = foundation::FileManager::pathByDeletingLastPathComponent(finalPath);
    std::string message = "Cannot create the file " + foundation::quotedLastPathComponent(finalPath);
    if (!folder.empty()) {
        message += " in the folder " + foundation::quotedLastPathComponent(folder);
    }
    message += ": ";
    message += posixCode == ENOENT ? "the folder doesn't exist" : std::strerror(posixCode);
    return posixWriterError(WriterErrorCode::CannotCreateFile, message + ".", posixCode);
}

foundation::Error writeFailed(const std::string& finalPath, int posixCode) {
    return posixWriterError(WriterErrorCode::WriteFailed,
                            "Cannot write the file " + foundation::quotedLastPathComponent(finalPath) + ": " +
                                std::strerror(posixCode) + ".",
                            posixCode);
}

foundation::Error placeFailed(const std::string& finalPath, int posixCode) {
    return posixWriterError(WriterErrorCode::WriteFailed,
                            "Cannot move the finished file into place at " +
                                foundation::quotedLastPathComponent(finalPath) + ": " + std::strerror(posixCode) + ".",
                            posixCode);
}

// Whether open with O_TMPFILE failed because the file system (or the kernel) cannot make unnamed files.
bool cannotMakeUnnamed(int posixCode) {
    return posixCode == EOPNOTSUPP || posixCode == EISDIR || posixCode == EINVAL;
}

// Gives the unnamed file behind fd the name `to`: through /proc, which needs no privilege, or by the
// descriptor itself where /proc is missing (which needs CAP_DAC_READ_SEARCH). Answers 0 or errno.
int linkUnnamed(int fd, const std::string& to) {
    const std::string procPath = "/proc/self/fd/" + std::to_string(fd);
    if (linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return 0;
    }
    const int error = errno;
    if (error == ENOENT && linkat(fd, "", AT_FDCWD, to.c_str(), AT_EMPTY_PATH) == 0) {
        return 0;
    }
    return error;
}

// Flushes the folder's entries, so that the new name survives a crash. A folder that cannot be flushed
// does not fail the file, which is whole and in place by now.
void flushFolder(const std::string& finalPath) {
    const std::string folder = openableFolder(foundation::FileManager::pathByDeletingLastPathComponent(finalPath));
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)fsync(fd);
        close(fd);
    }
}

} // namespace

PartialFile::PartialFile(int fd, std::string finalPath, std::string temporaryPath)
    : fd_(fd), finalPath_(std::move(finalPath)), temporaryPath_(std::move(temporaryPath)) {
    if (!temporaryPath_.empty()) {
        HiddenFiles& hidden = hiddenFiles();
        foundation::MutexLock lock(hidden.mutex);
        hidden.files.insert(this);
    }
}

foundation::Result<std::unique_ptr<PartialFile>> PartialFile::create(const std::string& finalPath, Backing preferred) {
    if (preferred == Backing::Unnamed) {
        const std::string folder = openableFolder(foundation::FileManager::pathByDeletingLastPathComponent(finalPath));
        const int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, fileMode);
        if (fd >= 0) {
            return std::unique_ptr<PartialFile>(new PartialFile(fd, finalPath, std::string()));
        }
        if (!cannotMakeUnnamed(errno)) {
            return createError(errno, finalPath);
        }
    }
    int fd = -1;
    auto [error, path] = withHiddenName(finalPath, [&fd](const std::string& candidate) {
        fd = open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, fileMode);
        return fd >= 0 ? 0 : errno;
    });
    if (error != 0) {
        return createError(error, finalPath);
    }
    return std::unique_ptr<PartialFile>(new PartialFile(fd, finalPath, std::move(path)));
}

PartialFile::~PartialFile() {
    if (!temporaryPath_.empty()) {
        HiddenFiles& hidden = hiddenFiles();
        foundation::MutexLock lock(hidden.mutex);
        hidden.files.erase(this);
    }
    if (fd_ >= 0) {
        close(fd_);
    }
    if (!committed_ && !temporaryPath_.empty()) {
        unlink(temporaryPath_.c_str());
    }
}

void PartialFile::removeEveryHiddenFileNow() {
    HiddenFiles& hidden = hiddenFiles();
    foundation::MutexLock lock(hidden.mutex);
    for (const PartialFile* file : hidden.files) {
        unlink(file->temporaryPath_.c_str());
    }
}

foundation::Result<void> PartialFile::write(const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd_, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return writeFailed(finalPath_, errno);
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return {};
}

foundation::Result<std::int64_t> PartialFile::seek(std::int64_t offset, int whence) {
    const off_t position = lseek(fd_, offset, whence);
    if (position < 0) {
        return writeFailed(finalPath_, errno);
    }
    return std::int64_t{position};
}

foundation::Result<std::int64_t> PartialFile::size() const {
    struct stat st {};
    if (fstat(fd_, &st) != 0) {
        return writeFailed(finalPath_, errno);
    }
    return std::int64_t{st.st_size};
}

foundation::Result<void> PartialFile::linkIntoPlace() {
    const int error = linkUnnamed(fd_, finalPath_);
    if (error == 0) {
        return {};
    }
    if (error != EEXIST) {
        return placeFailed(finalPath_, error);
    }
    // Something appeared at the output: the file takes a hidden name first and then replaces it in one step.
    auto [hiddenError, hidden] = withHiddenName(finalPath_, [this](const std::string& candidate) {
        return linkUnnamed(fd_, candidate);
    });
    if (hiddenError != 0) {
        return placeFailed(finalPath_, hiddenError);
    }
    if (rename(hidden.c_str(), finalPath_.c_str()) != 0) {
        const int renameError = errno;
        unlink(hidden.c_str());
        return placeFailed(finalPath_, renameError);
    }
    return {};
}

foundation::Result<void> PartialFile::commit() {
    const int fd = fd_;
    if (fsync(fd) != 0) {
        return writeFailed(finalPath_, errno);
    }
    if (temporaryPath_.empty()) {
        MARVOLEN_TRY(linkIntoPlace());
        fd_ = -1;
        if (close(fd) != 0) {
            const int error = errno;
            unlink(finalPath_.c_str());
            return writeFailed(finalPath_, error);
        }
    } else {
        fd_ = -1;
        if (close(fd) != 0) {
            return writeFailed(finalPath_, errno);
        }
        if (rename(temporaryPath_.c_str(), finalPath_.c_str()) != 0) {
            return placeFailed(finalPath_, errno);
        }
        HiddenFiles& hidden = hiddenFiles();
        foundation::MutexLock lock(hidden.mutex);
        hidden.files.erase(this);
    }
    committed_ = true;
    flushFolder(finalPath_);
    return {};
}

} // namespace marvolen::media
