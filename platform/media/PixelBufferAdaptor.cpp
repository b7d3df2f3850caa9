/*
 * Connects a video input to its writer's core. The pool is built lazily under the adaptor's mutex
 * once the core reports that writing has started, and appends go straight to the core.
 */
#include "platform/media/PixelBufferAdaptor.h"

#include "platform/media/internal/WriterCore.h"

namespace marvolen::media {

std::shared_ptr<PixelBufferAdaptor> PixelBufferAdaptor::create(std::shared_ptr<AssetWriterInput> input,
                                                               const PixelBufferAttributes& sourcePixelBufferAttributes) {
    return std::shared_ptr<PixelBufferAdaptor>(new PixelBufferAdaptor(std::move(input), sourcePixelBufferAttributes));
}

std::shared_ptr<PixelBufferPool> PixelBufferAdaptor::pixelBufferPool() const {
    foundation::MutexLock lock(mutex_);
    if (!pool_ && input_) {
        // The pool appears once the input's writer has started writing, as the first caller then sees it.
        if (const std::shared_ptr<WriterCore> core = input_->core(); core && core->hasStartedWriting()) {
            // If the attributes make no pool, pool_ stays null and the next call tries again.
            if (auto pool = makePixelBufferPool(attributes_)) {
                pool_ = std::move(pool).takeValue();
            }
        }
    }
    return pool_;
}

bool PixelBufferAdaptor::appendPixelBuffer(PixelBufferRef buffer, Time presentationTime) {
    const std::shared_ptr<WriterCore> core = input_ ? input_->core() : nullptr;
    // False without an input, or before the input has been attached to a writer.
    return core && core->append(std::move(buffer), presentationTime);
}

std::string PixelBufferAdaptor::description() const {
    return "PixelBufferAdaptor {input = " +
           (input_ ? "video " + input_->outputSettings().description() : std::string("none")) +
           "; sourcePixelBufferAttributes = " + attributes_.description() + "}";
}

} // namespace marvolen::media
