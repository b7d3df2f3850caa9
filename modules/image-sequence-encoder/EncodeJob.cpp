#include "modules/image-sequence-encoder/EncodeJob.h"

#include "modules/image-sequence-encoder/EncodeSequence.h"
#include "platform/dispatch/Queue.h"

namespace marvolen::encoder {

void scheduleEncode(concurrency::CompletionHandle<std::string> handle, const EncoderParams& params) {
    dispatch::GlobalQueue& queue = dispatch::globalQueue(dispatch::QoS::UserInitiated);
    dispatch::async(queue, [job = EncodeJob{params, std::move(handle)}]() mutable { runEncodeJob(job); });
}

void runEncodeJob(EncodeJob& job) {
    foundation::Result<void> result = encodeSequence(job.params);
    if (!result) {
        job.handle.fail(std::move(result).takeError());
    } else {
        job.handle.complete(job.params.output);
    }
}

} // namespace marvolen::encoder
