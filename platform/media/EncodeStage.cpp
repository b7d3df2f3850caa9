/*
 * Runs an encoder on a thread of its own, fed by a bounded frame queue. submit blocks while the
 * queue is full, and finish asks the thread to flush the encoder, then waits for the thread to
 * end. One condition variable wakes every waiter on any change. The first failure is kept, empties
 * the queue and is reported once through onFailure.
 */
#include "platform/media/EncodeStage.h"

namespace marvolen::media {

EncodeStage::EncodeStage(std::unique_ptr<MovieEncoder> encoder,
                         foundation::UniqueFunction<void(foundation::Error)> onFailure)
    : encoder_(std::move(encoder)), onFailure_(std::move(onFailure)) {
    thread_ = std::thread([this] { run(); });
}

EncodeStage::~EncodeStage() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }
    thread_.join();
}

foundation::Result<void> EncodeStage::submit(FramePtr frame) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return queue_.size() < kEncodeQueueCapacity || error_ || stopping_; });
    if (error_) {
        return *error_;
    }
    queue_.push_back(std::move(frame));
    changed_.notify_all();
    return {};
}

foundation::Result<void> EncodeStage::finish() {
    std::unique_lock lock(mutex_);
    finishing_ = true;
    changed_.notify_all();
    // Only run sets done_, and only as it exits, after the encoder has been destroyed.
    changed_.wait(lock, [&] { return done_; });
    if (error_) {
        return *error_;
    }
    return {};
}

void EncodeStage::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return !queue_.empty() || finishing_ || stopping_; });
        if (stopping_ || error_) {
            break;
        }
        foundation::Result<void> result;
        bool last = false;
        if (!queue_.empty()) {
            FramePtr frame = std::move(queue_.front());
            queue_.pop_front();
            changed_.notify_all();
            // The lock is released during encoding, so submit can keep queueing frames meanwhile.
            lock.unlock();
            result = encoder_->encode(*frame);
            frame.reset();
        } else {
            // This branch is reached only when the queue is empty and finishing_ is set, so every
            // queued frame is encoded before the encoder's finish.
            last = true;
            lock.unlock();
            result = encoder_->finish();
        }
        lock.lock();
        if (!result) {
            error_ = result.error();
            queue_.clear();
            changed_.notify_all();
            // The callback runs without the mutex held.
            lock.unlock();
            onFailure_(result.error());
            lock.lock();
            break;
        }
        if (last) {
            break;
        }
    }
    lock.unlock();
    encoder_.reset();
    lock.lock();
    done_ = true;
    changed_.notify_all();
}

} // namespace marvolen::media
