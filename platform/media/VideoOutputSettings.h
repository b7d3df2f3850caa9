#pragma once
// The compression settings given to a video writer input: the codec and the frame size in pixels.

#include <cstdint>
#include <string>
#include <string_view>

namespace marvolen::media {

inline constexpr std::string_view AVVideoCodecTypeH264 = "avc1";

struct VideoOutputSettings {
    std::string codec{AVVideoCodecTypeH264};
    std::int64_t width = 0;
    std::int64_t height = 0;

    // A textual form for logs, listing the three entries.
    std::string description() const;
};

} // namespace marvolen::media
