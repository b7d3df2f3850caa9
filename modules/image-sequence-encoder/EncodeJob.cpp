#include "modules/image-sequence-encoder/EncodeJob.h"

#include "modules/image-sequence-encoder/EncodeAdmission.h"
#include "modules/image-sequence-encoder/EncodeSequence.h"
#include "platform/dispatch/Queue.h"

namespace marvolen::encoder {

void scheduleEncode(concurrency::CompletionHandle<std::string> handle, const EncoderParams& params) {
    // The job waits its turn in the gate, holding no thread; once admitted it goes to the queue, and its
    // place passes on when it has settled its handle.
    const std::size_t cost = EncodeAdmission::estimatedBytes(params.width, params.height);
    EncodeAdmission::shared().submit(cost, [job = EncodeJob{params, std::move(handle)}, cost]() mutable {
        dispatch::async(dispatch::globalQueue(dispatch::QoS::UserInitiated), [job = std::move(job), cost]() mutable {
            runEncodeJob(job);
            EncodeAdmission::shared().finished(cost);
        });
    });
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
