#pragma once
#ifndef MARVOLEN_MEDIA_INTERNAL
#error "internal to platform/media"
#endif
// The encoding half of a writer's pipeline, on a thread of its own, so that converting the next frame
// overlaps encoding this one. It takes converted frames through a queue of encodeQueueCapacity and feeds
// them, in order, to its MovieEncoder; closing that queue is the end of the stream.
//
// A failure of the encoder or of the file is kept, reported once through the failure callback (on the
// stage's thread, with no lock of the stage's held), drops the queued frames, and makes submit() and
// finish() answer it. Destroying the stage stops its thread and joins it; frames still queued are dropped.

#include "platform/foundation/BlockingQueue.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/ThreadSafety.h"
#include "platform/foundation/UniqueFunction.h"
#include "platform/media/internal/FFmpegHandles.h"
#include "platform/media/internal/MovieEncoder.h"

#include <memory>
#include <optional>
#include <thread>

namespace marvolen::media {

// Converted frames waiting for the encoder: one is enough to keep it fed while the next is converted.
inline constexpr std::size_t encodeQueueCapacity = 1;

class EncodeStage {
public:
    EncodeStage(std::unique_ptr<MovieEncoder> encoder, foundation::UniqueFunction<void(foundation::Error)> onFailure);
    ~EncodeStage();
    EncodeStage(const EncodeStage&) = delete;
    EncodeStage& operator=(const EncodeStage&) = delete;

    // Queues the frame, waiting while the queue is full. Fails with the stage's error once it has failed.
    [[nodiscard]] foundation::Result<void> submit(FramePtr frame);

    // Encodes what is queued, drains the encoder and writes the file's index, then ends the thread and
    // releases the encoder (no more writes reach the file). Answers how that went. Called once, by the
    // thread that submits.
    [[nodiscard]] foundation::Result<void> finish();

private:
    void run();
    [[nodiscard]] foundation::Result<void> encodeAll();
    [[nodiscard]] foundation::Result<void> failure() const;

    std::unique_ptr<MovieEncoder> encoder_; // touched only by the stage's thread once it runs
    foundation::UniqueFunction<void(foundation::Error)> onFailure_;
    foundation::BlockingQueue<FramePtr> frames_{encodeQueueCapacity};

    mutable foundation::Mutex mutex_;
    std::optional<foundation::Error> error_ MARVOLEN_GUARDED_BY(mutex_);
    bool stopping_ MARVOLEN_GUARDED_BY(mutex_) = false; // the stage is being destroyed: queued frames are dropped
    std::thread thread_;
};

} // namespace marvolen::media
