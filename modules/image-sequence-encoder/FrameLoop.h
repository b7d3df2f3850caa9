#pragma once
// The frame loop: lists the folder, orders the names as a file browser does, and turns every ".png"
// entry into one frame drawn over the whole width x height buffer and appended at counter / fps seconds.

#include "modules/image-sequence-encoder/EncoderParams.h"
#include "platform/foundation/Result.h"
#include "platform/media/AssetWriter.h"
#include "platform/media/AssetWriterInput.h"
#include "platform/media/PixelBufferAdaptor.h"

namespace marvolen::encoder {

struct WriterChain {
    media::AssetWriter& writer;
    media::AssetWriterInput& input;
    media::PixelBufferAdaptor& adaptor;
};

[[nodiscard]] foundation::Result<void> appendFrames(const EncoderParams& params, const WriterChain& chain);

} // namespace marvolen::encoder
