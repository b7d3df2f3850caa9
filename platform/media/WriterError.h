#pragma once
// The error values of the media layer: domain writerErrorDomain, one small code per kind of failure, and
// a message under NSLocalizedDescriptionKey that says what failed. Codes are stable; callers may compare
// them, but the messages are for people and may change.

#include "platform/foundation/Error.h"

#include <string>
#include <string_view>

namespace marvolen::media {

inline constexpr std::string_view writerErrorDomain = "AssetWriterErrorDomain";

enum class WriterErrorCode : int {
    NotFileUrl = 1,         // the writer's URL is not a file URL
    OutputExists = 2,       // something (a file, a folder) already exists at the output path
    CannotCreateFile = 3,   // the hidden file beside the output could not be created
    InvalidFrameSize = 4,   // width or height below 1, odd, or beyond H.264's level 6.2 limits
    InvalidSettings = 5,    // no input, a codec other than H.264, or an input that does not fit the writer
    InvalidTime = 6,        // a presentation time with a timescale of zero or below, or before the session
    TimeNotIncreasing = 7,  // a presentation time not later than the one before it
    EncoderFailed = 8,      // the H.264 encoder could not be opened or refused a frame
    WriteFailed = 9,        // writing, closing or moving the file into place failed (disk full...)
    InvalidBuffer = 10,     // an appended buffer that is missing or does not match the settings
    InvalidState = 11,      // an operation in a state that does not allow it (finishing before writing...)
    InvalidAttributes = 12, // pixel-buffer attributes that describe no buffer that can be made
    Cancelled = 13,         // the process is stopping (SIGINT, SIGTERM): writing was abandoned, nothing left behind
};

// An error in writerErrorDomain with the code and the message under NSLocalizedDescriptionKey.
foundation::Error writerError(WriterErrorCode code, std::string message);

} // namespace marvolen::media
