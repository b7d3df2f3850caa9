/*
 * Runs the stage's thread, which pops frames in order and encodes them until the queue closes,
 * then finishes the encoder. Its stored error, kept under the mutex, is what submit() and finish()
 * answer.
 */
#include "platform/media/internal/EncodeStage.h"

namespace marvolen::media {

EncodeStage::EncodeStage(std::unique_ptr<MovieEncoder> encoder,
                         foundation::UniqueFunction<void(foundation::Error)> onFailure)
    : encoder_(std::move(encoder)), onFailure_(std::move(onFailure)) {
    thread_ = std::thread([this] { run(); });
}

EncodeStage::~EncodeStage() {
    // finish() already joined the thread, so there is nothing left to stop.
    if (!thread_.joinable()) {
        return; // finished
    }
    {
        foundation::MutexLock lock(mutex_);
        // Set before the queue closes, stopping_ makes the thread return without finishing the
        // encoder; takeAll then drops the queued frames.
        stopping_ = true;
    }
    frames_.close();
    frames_.takeAll();
    thread_.join();
}

foundation::Result<void> EncodeStage::submit(FramePtr frame) {
    MARVOLEN_TRY(failure());
    if (frames_.push(std::move(frame)) == foundation::BlockingQueue<FramePtr>::Pushed::Refused) {
        return failure(); // closed by a failure while this waited for room
    }
    return {};
}

foundation::Result<void> EncodeStage::finish() {
    frames_.close();
    thread_.join();
    // The thread has ended, so error_ now holds any failure it met.
    return failure();
}

foundation::Result<void> EncodeStage::failure() const {
    foundation::MutexLock lock(mutex_);
    if (error_) {
        return *error_;
    }
    return {};
}

foundation::Result<void> EncodeStage::encodeAll() {
    while (std::optional<FramePtr> frame = frames_.pop()) {
        {
            foundation::MutexLock lock(mutex_);
            if (stopping_) {
                return {};
            }
        }
        MARVOLEN_TRY(encoder_->encode(**frame));
    }
    {
        foundation::MutexLock lock(mutex_);
        if (stopping_) {
            return {};
        }
    }
    return encoder_->finish();
}

void EncodeStage::run() {
    if (foundation::Result<void> encoded = encodeAll(); !encoded) {
        {
            foundation::MutexLock lock(mutex_);
            error_ = encoded.error();
        }
        // Once the queue is closed, a waiting or later push is refused, and submit() returns the
        // stored error.
        frames_.close();
        frames_.takeAll();
        onFailure_(std::move(encoded).takeError());
    }
    encoder_.reset();
}

} // namespace marvolen::media
