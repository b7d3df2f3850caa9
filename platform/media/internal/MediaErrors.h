#pragma once
#ifndef MARVOLEN_MEDIA_INTERNAL
#error "internal to platform/media"
#endif
// The media layer's errors caused by a library call: the message says what failed, and the library's own
// code stays beside it as the error's cause.

#include "platform/foundation/Error.h"
#include "platform/media/WriterError.h"

#include <string>

namespace marvolen::media {

// The text of an FFmpeg error code (av_strerror).
std::string avErrorText(int errorCode);

// A writer error that an FFmpeg call answering `averror` caused.
foundation::Error ffmpegWriterError(WriterErrorCode code, std::string message, int averror);

// A writer error that a system call failing with `posixCode` (an errno value) caused.
foundation::Error posixWriterError(WriterErrorCode code, std::string message, int posixCode);

} // namespace marvolen::media
