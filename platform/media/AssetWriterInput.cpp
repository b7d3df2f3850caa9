#include "platform/media/VideoInput.h"

namespace marvolen::media {

std::shared_ptr<AssetWriterInput> AssetWriterInput::create(MediaType, const VideoOutputSettings& outputSettings) {
    return std::make_shared<VideoInput>(outputSettings);
}

void VideoInput::setExpectsMediaDataInRealTime(bool realTime) {
    std::lock_guard lock(mutex_);
    realTime_ = realTime;
}

bool VideoInput::isReadyForMoreMediaData() const {
    const auto writer = core();
    return writer && writer->isReady();
}

void VideoInput::markAsFinished() {
    std::shared_ptr<WriterCore> writer;
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
        writer = core_;
    }
    if (writer) {
        writer->markInputFinished();
    }
}

std::shared_ptr<WriterCore> VideoInput::core() const {
    std::lock_guard lock(mutex_);
    return core_;
}

bool VideoInput::attach(const std::shared_ptr<WriterCore>& core) {
    std::lock_guard lock(mutex_);
    if (core_) {
        return false;
    }
    core_ = core;
    core_->addInput(settings_, finished_);
    return true;
}

} // namespace marvolen::media
