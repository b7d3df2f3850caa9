/*
 * Builds the media layer's error values and message fragments: writer errors in writerErrorDomain
 * with a code and a text, FFmpeg error texts, and file names quoted for messages.
 */
#include "platform/media/MediaErrors.h"

extern "C" {
#include <libavutil/error.h>
}

namespace marvolen::media {

foundation::Error writerError(WriterErrorCode code, std::string message) {
    return foundation::Error::withDescription(std::string(writerErrorDomain), static_cast<int>(code),
                                              std::move(message));
}

std::string avErrorText(int errorCode) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    // A code that av_strerror cannot describe still gets a text: "error " followed by the number.
    if (av_strerror(errorCode, text, sizeof text) < 0) {
        return "error " + std::to_string(errorCode);
    }
    return text;
}

std::string quotedName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // Only the part after the last slash is quoted, so "/videos/clip.mp4" gives “clip.mp4”. A path
    // of just "/" is kept whole.
    const std::string name = slash == std::string::npos || path.size() == 1 ? path : path.substr(slash + 1);
    return "\u201c" + name + "\u201d";
}

} // namespace marvolen::media
