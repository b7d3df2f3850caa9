#pragma once
// Internal: building the media layer's error values and the texts they quote.

#include "platform/foundation/Error.h"
#include "platform/media/WriterError.h"

#include <string>

namespace marvolen::media {

// The text of an FFmpeg error code (av_strerror).
std::string avErrorText(int errorCode);

// The last component of a path in typographic quotes, as messages name files: “clip.mp4”.
std::string quotedName(const std::string& path);

} // namespace marvolen::media
