/*
 * Finds a path's last component by slicing the string_view alone, with no file-system access, so
 * each view returned points into the caller's text and lives only as long as that text does.
 */
#include "platform/foundation/PathComponents.h"

namespace marvolen::foundation {

std::string_view lastPathComponent(std::string_view path) {
    while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos || path.size() == 1 ? path : path.substr(slash + 1);
}

std::string_view lastPathComponentWithSlashes(std::string_view path) {
    const std::size_t end = path.find_last_not_of('/');
    if (end == std::string_view::npos) return path;
    const std::size_t slash = path.rfind('/', end);
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string quotedLastPathComponent(std::string_view path) {
    return "\u201c" + std::string(lastPathComponent(path)) + "\u201d";
}

} // namespace marvolen::foundation
