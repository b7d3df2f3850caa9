/*
 * Holds an input's settings and, under one mutex, the writer it joined and whether it was marked
 * finished. Readiness and finishing are forwarded to that writer once it is attached.
 */
#include "platform/media/AssetWriterInput.h"

#include "platform/media/internal/WriterCore.h"

namespace marvolen::media {

std::shared_ptr<AssetWriterInput> AssetWriterInput::create(MediaType, const VideoOutputSettings& outputSettings) {
    return std::shared_ptr<AssetWriterInput>(new AssetWriterInput(outputSettings));
}

void AssetWriterInput::setExpectsMediaDataInRealTime(bool realTime) {
    foundation::MutexLock lock(mutex_);
    realTime_ = realTime;
}

bool AssetWriterInput::isReadyForMoreMediaData() const {
    const std::shared_ptr<WriterCore> writer = core();
    return writer && writer->isReady();
}

void AssetWriterInput::markAsFinished() {
    // The writer is copied under the lock and called outside it, so markInputFinished never runs
    // while the input's mutex is held.
    std::shared_ptr<WriterCore> writer;
    {
        foundation::MutexLock lock(mutex_);
        finished_ = true;
        writer = core_;
    }
    if (writer) {
        writer->markInputFinished();
    }
}

std::shared_ptr<WriterCore> AssetWriterInput::core() const {
    foundation::MutexLock lock(mutex_);
    return core_;
}

bool AssetWriterInput::attach(const std::shared_ptr<WriterCore>& core) {
    foundation::MutexLock lock(mutex_);
    if (core_) {
        return false;
    }
    core_ = core;
    // Passing finished_ means an input that was marked finished before it was added reaches the
    // writer already finished.
    core_->addInput(settings_, finished_);
    return true;
}

} // namespace marvolen::media
