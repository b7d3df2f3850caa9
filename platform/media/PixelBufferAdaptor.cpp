#include "platform/media/PixelBufferAdaptor.h"

#include "platform/media/VideoInput.h"

#include <mutex>

namespace marvolen::media {
namespace {

class InputPixelBufferAdaptor final : public PixelBufferAdaptor {
public:
    InputPixelBufferAdaptor(std::shared_ptr<VideoInput> input, PixelBufferAttributes attributes)
        : input_(std::move(input)), attributes_(attributes) {}

    std::shared_ptr<PixelBufferPool> pixelBufferPool() const override {
        std::lock_guard lock(mutex_);
        if (!pool_ && input_) {
            // The pool appears once the input's writer has started writing, as the first caller then sees it.
            if (const auto core = input_->core(); core && core->hasStartedWriting()) {
                if (auto pool = makePixelBufferPool(attributes_)) {
                    pool_ = std::move(pool).value();
                }
            }
        }
        return pool_;
    }

    bool appendPixelBuffer(PixelBufferRef buffer, Time presentationTime) override {
        const auto core = input_ ? input_->core() : nullptr;
        return core && core->append(std::move(buffer), presentationTime);
    }

    std::string description() const override {
        return "PixelBufferAdaptor {input = " +
               (input_ ? "video " + input_->outputSettings().description() : std::string("none")) +
               "; sourcePixelBufferAttributes = " + attributes_.description() + "}";
    }

private:
    const std::shared_ptr<VideoInput> input_;
    const PixelBufferAttributes attributes_;
    mutable std::mutex mutex_;
    mutable std::shared_ptr<PixelBufferPool> pool_;
};

} // namespace

std::shared_ptr<PixelBufferAdaptor>
PixelBufferAdaptor::create(std::shared_ptr<AssetWriterInput> input,
                           const PixelBufferAttributes& sourcePixelBufferAttributes) {
    return std::make_shared<InputPixelBufferAdaptor>(std::dynamic_pointer_cast<VideoInput>(std::move(input)),
                                                     sourcePixelBufferAttributes);
}

} // namespace marvolen::media
