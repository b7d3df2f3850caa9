#pragma once
// A video input of an AssetWriter: the settings its frames are encoded with, and the back-pressure
// signal isReadyForMoreMediaData. Frames reach it through a PixelBufferAdaptor. An input belongs to at
// most one writer. Real-time mode is recorded but changes nothing: the writer paces by its queue.

#include "platform/media/VideoOutputSettings.h"

#include <memory>

namespace marvolen::media {

enum class MediaType { Video };

class AssetWriterInput {
public:
    static std::shared_ptr<AssetWriterInput> create(MediaType mediaType, const VideoOutputSettings& outputSettings);

    virtual ~AssetWriterInput() = default;

    virtual const VideoOutputSettings& outputSettings() const = 0;
    virtual void setExpectsMediaDataInRealTime(bool realTime) = 0;

    // True while the writer is writing and its queue has room for another frame; false before the input
    // is added and writing starts, and for good once the writer has failed, finishing was asked for or
    // the input was marked as finished.
    virtual bool isReadyForMoreMediaData() const = 0;
    // No more frames follow: appends are refused from now on.
    virtual void markAsFinished() = 0;
};

} // namespace marvolen::media
