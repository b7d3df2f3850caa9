/*
 * Renders FFmpeg error codes as text and builds writer errors that keep the FFmpeg or POSIX code
 * beside the message as the error's cause.
 */
#include "platform/media/internal/MediaErrors.h"

extern "C" {
#include <libavutil/error.h>
}

namespace marvolen::media {

std::string avErrorText(int errorCode) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    // When av_strerror cannot describe the code, the text is just the number, such as "error -5".
    if (av_strerror(errorCode, text, sizeof text) < 0) {
        return "error " + std::to_string(errorCode);
    }
    return text;
}

foundation::Error ffmpegWriterError(WriterErrorCode code, std::string message, int averror) {
    return writerError(code, std::move(message))
        .withCause({foundation::Error::Cause::Library::FFmpeg, averror});
}

foundation::Error posixWriterError(WriterErrorCode code, std::string message, int posixCode) {
    return writerError(code, std::move(message)).withCause({foundation::Error::Cause::Library::Posix, posixCode});
}

} // namespace marvolen::media
