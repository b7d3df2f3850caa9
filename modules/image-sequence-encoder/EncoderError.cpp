/*
 * Builds the encoder's error values: each code maps to a fixed message, which is wrapped with the
 * encoder's domain and the code's number.
 */
#include "modules/image-sequence-encoder/EncoderError.h"

namespace marvolen::encoder {
namespace {

std::string messageFor(EncoderErrorCode code, std::string_view framePath) {
    switch (code) {
    case EncoderErrorCode::MissingOptions: return "Missing options";
    case EncoderErrorCode::UnknownWriterError: return "Unknown writer error";
    // framePath reaches only this message, so code 3 with "/f/0001.png" gives "Failed to load
    // frame at /f/0001.png".
    case EncoderErrorCode::FrameLoadFailed: return "Failed to load frame at " + std::string(framePath);
    case EncoderErrorCode::PixelBufferPoolNil: return "Pixel buffer pool is nil";
    case EncoderErrorCode::PixelBufferCreationFailed: return "Could not create pixel buffer";
    case EncoderErrorCode::NoPngFrames: return "No PNG frames found in folder";
    case EncoderErrorCode::PixelBufferPoolCreationFailed: return "Pixel buffer pool creation failed";
    case EncoderErrorCode::CannotAddWriterInput: return "Cannot add AVAssetWriterInput";
    }
    // A value outside the enum gets an empty message.
    return {};
}

} // namespace

foundation::Error makeEncoderError(EncoderErrorCode code, std::string_view framePath) {
    // The error code is the enum's number, so CannotAddWriterInput reports 10.
    return foundation::Error::withDescription(std::string(encoderErrorDomain), static_cast<std::int64_t>(code),
                                              messageFor(code, framePath));
}

} // namespace marvolen::encoder
