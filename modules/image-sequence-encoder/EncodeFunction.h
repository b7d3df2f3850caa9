#pragma once
// The module's "encode" function: reads and checks the options, resolves the two paths, logs the request,
// hands the record to a worker and waits for it without holding a thread.

#include "modules/image-sequence-encoder/EncoderParams.h"
#include "platform/concurrency/Task.h"
#include "platform/foundation/Result.h"
#include "platform/modules-core/Value.h"

#include <string>

namespace marvolen::encoder {

// The options as a record: code 1 "Missing options" when "folder", "fps", "width", "height" or "output"
// is absent or of another kind (checked in that order, before anything is logged). A "folder" or
// "output" text holding a NUL counts as another kind, as does a script text holding a lone surrogate
// (an IllFormedText): neither can name a file whole. The paths are resolved, folder first; a resolved
// path holding a NUL (a "file" URL with "%00") is refused the same way, after the resolution's lines and
// before the request's own line. "container" is only compared, so it is kept whole, NUL and all; one
// that is not a text, an IllFormedText included, means "mp4".
[[nodiscard]] foundation::Result<EncoderParams> readEncoderParams(const modules::ValueMap& options);

// Resolves with the output path, or fails with the job's error unchanged.
concurrency::Task<foundation::Result<std::string>> encode(modules::ValueMap options);

} // namespace marvolen::encoder
