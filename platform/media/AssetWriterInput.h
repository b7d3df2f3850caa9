#pragma once
// A video input of an AssetWriter: the settings its frames are encoded with, and the back-pressure
// signal isReadyForMoreMediaData. Frames reach it through a PixelBufferAdaptor. An input belongs to at
// most one writer; once added to one it forwards readiness and marking as finished to that writer.
// Real-time mode is recorded but changes nothing: the writer paces by its queue.
//
// All operations may be called from any thread.

#include "platform/foundation/ThreadSafety.h"
#include "platform/media/VideoOutputSettings.h"

#include <memory>

namespace marvolen::media {

enum class MediaType { Video };

class WriterCore;

class AssetWriterInput final {
public:
    static std::shared_ptr<AssetWriterInput> create(MediaType mediaType, const VideoOutputSettings& outputSettings);

    AssetWriterInput(const AssetWriterInput&) = delete;
    AssetWriterInput& operator=(const AssetWriterInput&) = delete;

    const VideoOutputSettings& outputSettings() const { return settings_; }
    void setExpectsMediaDataInRealTime(bool realTime);

    // True while the writer is writing and its queue has room for another frame; false before the input
    // is added and writing starts, and for good once the writer has failed, finishing was asked for or
    // the input was marked as finished.
    bool isReadyForMoreMediaData() const;
    // No more frames follow: appends are refused from now on.
    void markAsFinished();

private:
    // The writer attaches its inputs; the adaptor appends through the input's writer.
    friend class AssetWriter;
    friend class PixelBufferAdaptor;

    explicit AssetWriterInput(VideoOutputSettings settings) : settings_(std::move(settings)) {}

    // The writer this input was added to, or null.
    std::shared_ptr<WriterCore> core() const;
    // Attaches the input to a writer; false when it already belongs to one.
    bool attach(const std::shared_ptr<WriterCore>& core);

    const VideoOutputSettings settings_;
    mutable foundation::Mutex mutex_;
    std::shared_ptr<WriterCore> core_ MARVOLEN_GUARDED_BY(mutex_);
    bool finished_ MARVOLEN_GUARDED_BY(mutex_) = false;
    // Kept for the caller; the writer paces itself by its queue either way.
    bool realTime_ MARVOLEN_GUARDED_BY(mutex_) = false;
};

} // namespace marvolen::media
