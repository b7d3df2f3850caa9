#pragma once
// Internal: the one implementation of AssetWriterInput. Once added to a writer it forwards readiness,
// marking as finished and appends to that writer's core; before that it is never ready.

#include "platform/media/AssetWriterInput.h"
#include "platform/media/WriterCore.h"

#include <memory>
#include <mutex>

namespace marvolen::media {

class VideoInput final : public AssetWriterInput {
public:
    explicit VideoInput(VideoOutputSettings settings) : settings_(std::move(settings)) {}

    const VideoOutputSettings& outputSettings() const override { return settings_; }
    void setExpectsMediaDataInRealTime(bool realTime) override;
    bool isReadyForMoreMediaData() const override;
    void markAsFinished() override;

    // The writer this input was added to, or null.
    std::shared_ptr<WriterCore> core() const;
    // Attaches the input to a writer; false when it already belongs to one.
    bool attach(const std::shared_ptr<WriterCore>& core);

private:
    const VideoOutputSettings settings_;
    mutable std::mutex mutex_;
    std::shared_ptr<WriterCore> core_;
    bool finished_ = false;
    bool realTime_ = false; // kept for the caller; the writer paces itself by its queue either way
};

} // namespace marvolen::media
