#pragma once
// The one reading of a path's last component, for messages that name a file or folder.

#include <string>
#include <string_view>

namespace marvolen::foundation {

// The last component, trailing slashes ignored: "/tmp/clip.mp4" and "/tmp/clip.mp4/" give "clip.mp4",
// "clip.mp4" gives itself, "/" gives "/" and "" gives "".
std::string_view lastPathComponent(std::string_view path);

// The last component with the slashes that follow it kept: "/tmp/o.mp4//" gives "o.mp4//"; a path of
// slashes only gives itself.
std::string_view lastPathComponentWithSlashes(std::string_view path);

// The last component in typographic quotes, as messages name files: “clip.mp4”.
std::string quotedLastPathComponent(std::string_view path);

} // namespace marvolen::foundation
