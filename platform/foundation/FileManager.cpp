/*
 * Wraps POSIX calls on paths (lstat, stat, unlink, opendir and readdir) and turns each failure
 * into an Error through errorForPath. That helper chooses a message from the errno value and from
 * whether the path was being listed or removed. It stores the message with the path and sets the
 * errno value as both the code and the Posix cause. fileExists answers only a bool, so its
 * failures carry no reason. pathByDeletingLastPathComponent works on the string alone and never
 * touches the file system.
 */
#include "platform/foundation/FileManager.h"

#include "platform/foundation/PathComponents.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace marvolen::foundation {
namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

enum class PathOperation { List, Remove };

// The error value for a failed operation on a path, with a message that names the item.
Error errorForPath(int posixCode, const std::string& path, PathOperation operation) {
    const std::string name = quotedLastPathComponent(path);
    std::string message;
    // The same errno reads differently per operation; ENOENT, for example, names a missing folder
    // when listing and a missing item when removing.
    if (operation == PathOperation::List) {
        switch (posixCode) {
        case ENOENT: message = "The folder " + name + " doesn't exist."; break;
        case ENOTDIR: message = "The item " + name + " isn't a folder."; break;
        case EACCES: message = "You don't have permission to view the contents of the folder " + name + "."; break;
        default: message = "The folder " + name + " couldn't be opened: " + std::strerror(posixCode) + ".";
        }
    } else {
        switch (posixCode) {
        case ENOENT: message = "The item " + name + " couldn't be removed because it doesn't exist."; break;
        case EISDIR: message = "The item " + name + " is a folder and was not removed."; break;
        case ENOTSUP: message = "The item " + name + " is not a file or a link and was not removed."; break;
        case EACCES:
        case EPERM: message = "You don't have permission to remove " + name + "."; break;
        default: message = "The item " + name + " couldn't be removed: " + std::strerror(posixCode) + ".";
        }
    }
    Error::UserInfo info;
    info.emplace(std::string(NSLocalizedDescriptionKey), std::move(message));
    info.emplace(std::string(FileManager::filePathKey), path);
    return Error(std::string(FileManager::errorDomain), posixCode, std::move(info))
        .withCause({Error::Cause::Library::Posix, posixCode});
}

} // namespace

Result<void> FileManager::removeItem(const std::string& path) {
    struct stat st {};
    // lstat, not stat, so the link itself is inspected: a symbolic link to a folder is removed as
    // a link rather than refused as a folder.
    if (lstat(path.c_str(), &st) != 0) {
        return errorForPath(errno, path, PathOperation::Remove);
    }
    if (S_ISDIR(st.st_mode)) {
        return errorForPath(EISDIR, path, PathOperation::Remove);
    }
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        return errorForPath(ENOTSUP, path, PathOperation::Remove);
    }
    if (unlink(path.c_str()) != 0) {
        return errorForPath(errno, path, PathOperation::Remove);
    }
    return {};
}

bool FileManager::fileExists(const std::string& path) {
    struct stat st {};
    // stat follows links, so a dangling symbolic link answers false.
    return stat(path.c_str(), &st) == 0;
}

bool FileManager::fileExists(const std::string& path, bool& isDirectory) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return false;
    }
    // isDirectory is written only on success; when false is returned it keeps whatever the caller
    // put there.
    isDirectory = S_ISDIR(st.st_mode);
    return true;
}

Result<std::vector<std::string>> FileManager::contentsOfDirectory(const std::string& path) {
    // DirCloser closes the stream on every return path, the error returns included.
    std::unique_ptr<DIR, DirCloser> dir(opendir(path.c_str()));
    if (!dir) {
        return errorForPath(errno, path, PathOperation::List);
    }
    std::vector<std::string> names;
    // readdir answers null both at the end and on error, and sets errno only on error, so errno is
    // cleared first to tell the two apart.
    errno = 0;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    if (errno != 0) {
        return errorForPath(errno, path, PathOperation::List);
    }
    return names;
}

// Trailing slashes are stripped first: "/a/b/" becomes "/a/b", whose parent is "/a". For "a//b"
// the part before the last slash is "a/", trimmed to "a".
std::string FileManager::pathByDeletingLastPathComponent(std::string_view path) {
    while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
    // A path made only of slashes trims down to "/", which is its own parent.
    if (path == "/") return "/";
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return "";
    // A single component under the root, such as "/b", has "/" as its parent rather than the empty
    // string.
    if (slash == 0) return "/";
    std::string_view parent = path.substr(0, slash);
    while (parent.size() > 1 && parent.ends_with('/')) parent.remove_suffix(1);
    return std::string(parent);
}

} // namespace marvolen::foundation
