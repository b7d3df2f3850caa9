#pragma once
// File-system operations on paths. Errors carry the domain FileManager::errorDomain, the POSIX error
// number as code (and as their cause), the path under FileManager::filePathKey and a message that
// names the item.

#include "platform/foundation/Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace marvolen::foundation {

class FileManager {
public:
    static constexpr std::string_view errorDomain = "FileManagerErrorDomain";
    static constexpr std::string_view filePathKey = "FilePath";

    // Removes a file or a symbolic link (the link, not its target). A folder is left in place and
    // answered with EISDIR: removing whole trees is never what a caller of this layer means. Anything else
    // (a device, a named pipe, a socket) is left in place and answered with ENOTSUP: such a node belongs
    // to whoever made it, and unlinking /dev/null as root would take it from the whole system.
    static Result<void> removeItem(const std::string& path);

    // Whether something exists at the path, following symbolic links.
    static bool fileExists(const std::string& path);
    static bool fileExists(const std::string& path, bool& isDirectory);

    // The names of the folder's entries (no "." or ".."), in the order the file system gives them.
    static Result<std::vector<std::string>> contentsOfDirectory(const std::string& path);

    // The path less its last component: "/a/b.mp4" -> "/a", "/b.mp4" -> "/", "b.mp4" -> "".
    static std::string pathByDeletingLastPathComponent(std::string_view path);
};

} // namespace marvolen::foundation
