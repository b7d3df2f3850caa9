#pragma once
// The error of a writer that failed: its own error, or "Unknown writer error" when it holds none.

#include "modules/image-sequence-encoder/EncoderError.h"
#include "platform/media/AssetWriter.h"

namespace marvolen::encoder {

inline foundation::Error writerFailure(const media::AssetWriter& writer) {
    if (std::optional<foundation::Error> error = writer.error()) {
        return *std::move(error);
    }
    return makeEncoderError(EncoderErrorCode::UnknownWriterError);
}

} // namespace marvolen::encoder
