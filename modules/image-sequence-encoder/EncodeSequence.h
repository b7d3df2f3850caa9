#pragma once
// The encoding job of one request, run synchronously on the calling thread: clears the output path, sets
// up an H.264 writer in the chosen container, runs the frame loop, finishes the writer and checks how it
// ended. Fails with exactly one error value: the encoder's own, or the platform's unchanged.

#include "modules/image-sequence-encoder/EncoderParams.h"
#include "platform/foundation/Result.h"

namespace marvolen::encoder {

[[nodiscard]] foundation::Result<void> encodeSequence(const EncoderParams& params);

} // namespace marvolen::encoder
