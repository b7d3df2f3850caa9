#include "modules/image-sequence-encoder/FrameLoop.h"

#include "modules/image-sequence-encoder/EncoderError.h"
#include "modules/image-sequence-encoder/EncoderLog.h"
#include "modules/image-sequence-encoder/FrameNames.h"
#include "modules/image-sequence-encoder/FramePrefetcher.h"
#include "modules/image-sequence-encoder/WriterFailure.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NameOrder.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <thread>

namespace marvolen::encoder {
namespace {

// How long the worker sleeps between two polls of the writer input's readiness.
constexpr std::chrono::microseconds readinessPollInterval{2000};

// The shortest decimal text that reads back as the same double, with at least one digit after the point.
std::string secondsText(double seconds) {
    if (!std::isfinite(seconds)) {
        return std::isnan(seconds) ? "nan" : (seconds > 0 ? "inf" : "-inf");
    }
    char buffer[512];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    std::string text(buffer, ec == std::errc{} ? end : buffer);
    if (text.find('.') == std::string::npos) {
        text += ".0";
    }
    return text;
}

// Blocks until the input takes more data. A writer that has failed never becomes ready again, so its
// failure ends the wait.
foundation::Result<void> waitUntilReady(const WriterChain& chain) {
    while (!chain.input.isReadyForMoreMediaData()) {
        if (chain.writer.status() == static_cast<int>(media::WriterStatus::Failed)) {
            return writerFailure(chain.writer);
        }
        std::this_thread::sleep_for(readinessPollInterval);
    }
    return {};
}

// Draws one frame into a buffer of the adaptor's pool and appends it at the counter's time.
foundation::Result<void> appendFrame(const EncoderParams& params, const WriterChain& chain, const std::string& path,
                                     const std::shared_ptr<graphics::Image>& image, media::Time frameDuration,
                                     std::int64_t counter) {
    const std::shared_ptr<const graphics::ImageBitmap> bitmap = image ? image->bitmap() : nullptr;
    if (!bitmap) {
        return makeEncoderError(EncoderErrorCode::FrameLoadFailed, path);
    }
    const std::shared_ptr<media::PixelBufferPool> pool = chain.adaptor.pixelBufferPool();
    if (!pool) {
        return makeEncoderError(EncoderErrorCode::PixelBufferPoolNil);
    }
    const media::PixelBufferRef buffer = pool->createPixelBuffer();
    if (!buffer) {
        logFailure("Failed to create pixel buffer at frame " + std::to_string(counter));
        return makeEncoderError(EncoderErrorCode::PixelBufferCreationFailed);
    }

    buffer->lockBaseAddress(media::LockFlags::ReadWrite);
    bool drawn = true;
    {
        const auto width = static_cast<std::size_t>(params.width);
        const auto height = static_cast<std::size_t>(params.height);
        const std::unique_ptr<graphics::BitmapContext> context = graphics::BitmapContext::create(
            buffer->baseAddress(), width, height, 8, buffer->bytesPerRow(), graphics::colorSpaceCreateDeviceRGB(),
            graphics::bitmapInfo32LittleSkipFirst);
        if (context) {
            drawn = context->drawImage({0, 0, static_cast<double>(params.width), static_cast<double>(params.height)},
                                       *bitmap);
        }
    }
    buffer->unlockBaseAddress(media::LockFlags::ReadWrite);
    // A frame that loaded but could not be drawn is not appended as a stale or empty picture.
    if (!drawn) {
        return makeEncoderError(EncoderErrorCode::FrameLoadFailed, path);
    }

    // The multiplier is 32-bit: a sequence holds at most 2^31 frames.
    const media::Time presentationTime = media::timeMultiply(frameDuration, static_cast<std::int32_t>(counter));
    MARVOLEN_TRY(waitUntilReady(chain));
    logStep("Appended frame " + std::to_string(counter) + " at time: " +
            secondsText(media::timeGetSeconds(presentationTime)) + " s");
    // The answer is not used: a frame the writer refuses shows in its status when it finishes.
    (void)chain.adaptor.appendPixelBuffer(buffer, presentationTime);
    return {};
}

} // namespace

foundation::Result<void> appendFrames(const EncoderParams& params, const WriterChain& chain) {
    std::vector<std::string> names = MARVOLEN_TRY(foundation::FileManager::contentsOfDirectory(params.folder));
    foundation::sortByLocalizedStandardOrder(names);
    if (std::none_of(names.begin(), names.end(), [](const std::string& n) { return isPngName(n); })) {
        return makeEncoderError(EncoderErrorCode::NoPngFrames);
    }
    logStep("Found " + std::to_string(names.size()) + " files:");
    for (const std::string& name : names) {
        foundation::log("  - " + name);
    }

    std::vector<std::string> framePaths;
    for (const std::string& name : names) {
        if (isPngName(name)) framePaths.push_back(framePath(params.folder, name));
    }
    // Frames decode ahead on the load executor; each is still taken, logged and appended in order.
    FramePrefetcher prefetcher(framePaths);

    const media::Time frameDuration = media::timeMake(1, params.fps);
    std::int64_t counter = 0;
    for (const std::string& path : framePaths) {
        logStep("Processing frame: " + path);
        const std::shared_ptr<graphics::Image> image = prefetcher.take(static_cast<std::size_t>(counter));
        MARVOLEN_TRY(appendFrame(params, chain, path, image, frameDuration, counter));
        ++counter;
    }
    return {};
}

} // namespace marvolen::encoder
