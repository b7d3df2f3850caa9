#pragma once
// A video input of an AssetWriter: the settings its frames are encoded with, and the back-pressure
// signal isReadyForMoreMediaData. Frames reach it through a PixelBufferAdaptor.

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

    // True while the writer is writing and its queue has room for another frame.
    virtual bool isReadyForMoreMediaData() const = 0;
    // No more frames follow.
    virtual void markAsFinished() = 0;
};

} // namespace marvolen::media
