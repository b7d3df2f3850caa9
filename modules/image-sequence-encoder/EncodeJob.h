#pragma once
// The hand-off of one request's encoding to a worker of the global user-initiated queue.

#include "modules/image-sequence-encoder/EncoderParams.h"
#include "platform/concurrency/CompletionHandle.h"

#include <string>

namespace marvolen::encoder {

// One request's job: its own copy of the record and its own reference to the request's handle.
struct EncodeJob {
    EncoderParams params;
    concurrency::CompletionHandle<std::string> handle;
};

// Submits the job to the global user-initiated queue once the encode gate admits it, and returns at once.
void scheduleEncode(concurrency::CompletionHandle<std::string> handle, const EncoderParams& params);

// The work item's body: runs the whole encoding on this thread, then settles the handle exactly once,
// with the job's output path or with the encoding's error unchanged.
void runEncodeJob(EncodeJob& job);

} // namespace marvolen::encoder
