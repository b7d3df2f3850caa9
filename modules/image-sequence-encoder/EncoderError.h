#pragma once
// The encoder's own error values: domain "ImageSeqEncoder", a code from the table below and exactly one
// user-information entry, the message under NSLocalizedDescriptionKey.

#include "platform/foundation/Error.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace marvolen::encoder {

inline constexpr std::string_view encoderErrorDomain = "ImageSeqEncoder";

enum class EncoderErrorCode : std::int64_t {
    MissingOptions = 1,
    UnknownWriterError = 2,
    FrameLoadFailed = 3,
    PixelBufferPoolNil = 4,
    PixelBufferCreationFailed = 5,
    NoPngFrames = 6,
    PixelBufferPoolCreationFailed = 7,
    CannotAddWriterInput = 10,
};

// The error value for a code, with the table's message. FrameLoadFailed's message ends in the frame's path.
foundation::Error makeEncoderError(EncoderErrorCode code, std::string_view framePath = {});

} // namespace marvolen::encoder
