#pragma once
// Which folder entries are frames, and the path each frame is read from.

#include <string>
#include <string_view>

namespace marvolen::encoder {

// Whether the entry is a frame: its name ends in ".png", exactly (A.PNG is not a frame).
inline bool isPngName(std::string_view name) { return name.ends_with(".png"); }

// The folder text joined to the name with one "/", none added when the folder already ends in "/".
inline std::string framePath(const std::string& folder, const std::string& name) {
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

} // namespace marvolen::encoder
