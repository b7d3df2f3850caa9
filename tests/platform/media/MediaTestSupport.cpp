/*
 * Builds BGRA source frames (solid, gradient with a block, or noise), copies them into writer
 * pixel buffers, and drives the public writer the way the encoder does. writeFrames turns a frame
 * rate into the times k/fps and hands off to writeFramesAt. writeFramesAt creates the writer and
 * adds one avc1 video input with a pixel buffer adaptor. It then starts, opens the session at
 * zero, and appends each frame once the input is ready. Last it marks the input finished, calls
 * finishWriting and blocks until the handler has run, recording everything in a WriteOutcome.
 * toRgba turns a source frame into the layout decoded frames are compared in.
 */
#include "MediaTestSupport.h"

#include "platform/foundation/Url.h"
#include "platform/media/AssetWriterInput.h"
#include "platform/media/PixelBufferAdaptor.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <utility>

namespace marvolen::media::testing {
namespace {

// The encoder's readiness poll.
constexpr auto readinessPoll = std::chrono::milliseconds(2);

} // namespace

Frame solidFrame(int width, int height, std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    // The byte count width*height*4 is computed in size_t; rows are packed with no padding, which
    // fillBuffer relies on.
    Frame frame{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    for (std::size_t i = 0; i < frame.bgra.size(); i += 4) {
        frame.bgra[i] = blue;
        frame.bgra[i + 1] = green;
        frame.bgra[i + 2] = red;
        // Alpha is always opaque.
        frame.bgra[i + 3] = 255;
    }
    return frame;
}

Frame patternFrame(int width, int height, int index) {
    Frame frame{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    // A smooth gradient that shifts with the index, and a 16-pixel block, brighter than what is around it,
    // whose place depends on the index. The block changes brightness more than colour, as 4:2:0 keeps
    // brightness edges sharp but spreads colour edges over two pixels.
    constexpr int blockBoost = 60;
    // The block starts at a multiple of 16 that steps with the index and wraps before the right
    // edge: width 96 gives max(16, 80) = 80, so index 3 puts it at 48 and index 5 at 0; below
    // width 32 it stays at 0.
    const int blockX = (index * 16) % std::max(16, width - 16);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &frame.bgra[(static_cast<std::size_t>(y) * width + x) * 4];
            // The block covers rows 16 to 31 only, so a frame 16 rows high or fewer has none.
            const bool inBlock = x >= blockX && x < blockX + 16 && y >= 16 && y < 32;
            const int boost = inBlock ? blockBoost : 0;
            // Blue follows x and green follows y, each below 160, and red changes with the index;
            // even with the boost a value is at most 219, so min never cuts it.
            p[0] = static_cast<std::uint8_t>(std::min(255, x * 160 / width + boost));
            p[1] = static_cast<std::uint8_t>(std::min(255, y * 160 / height + boost));
            p[2] = static_cast<std::uint8_t>(std::min(255, (index * 37) % 160 + boost));
            p[3] = 255;
        }
    }
    return frame;
}

Frame noiseFrame(int width, int height, unsigned seed) {
    Frame frame{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    // The same seed gives the same frame; each byte is the generator's low 8 bits, alpha included.
    std::mt19937 generator(seed);
    for (auto& byte : frame.bgra) {
        byte = static_cast<std::uint8_t>(generator());
    }
    return frame;
}

void fillBuffer(PixelBuffer& buffer, const Frame& frame) {
    // The pixels are written only between this lock and the unlock below.
    buffer.lockBaseAddress(LockFlags::ReadWrite);
    for (int y = 0; y < frame.height; ++y) {
        // Rows are placed at the buffer's bytesPerRow, which can exceed width*4; only width*4
        // bytes go into each row, so the buffer must be at least the frame's size.
        std::memcpy(buffer.baseAddress() + static_cast<std::size_t>(y) * buffer.bytesPerRow(),
                    &frame.bgra[static_cast<std::size_t>(y) * frame.width * 4],
                    static_cast<std::size_t>(frame.width) * 4);
    }
    buffer.unlockBaseAddress(LockFlags::ReadWrite);
}

WriteOutcome writeFrames(const std::string& path, FileType fileType, int width, int height, int fps,
                         const std::vector<Frame>& frames) {
    std::vector<Time> times;
    // For fps 30 the step is 1/30, so frame 2 gets 2/30; the timescale stays fps, so no rounding
    // enters.
    const Time frameDuration = timeMake(1, fps);
    for (std::size_t k = 0; k < frames.size(); ++k) {
        times.push_back(timeMultiply(frameDuration, static_cast<std::int32_t>(k)));
    }
    return writeFramesAt(path, fileType, width, height, frames, times);
}

WriteOutcome writeFramesAt(const std::string& path, FileType fileType, int width, int height,
                           const std::vector<Frame>& frames, const std::vector<Time>& times) {
    WriteOutcome outcome;
    auto created = AssetWriter::create(foundation::Url::fileURLWithPath(path), fileType);
    // Without a writer there is nothing to finish: -1 marks the refused create and the function
    // returns at once.
    if (!created) {
        outcome.status = -1;
        outcome.error = created.error();
        return outcome;
    }
    std::shared_ptr<AssetWriter> writer = created.value();
    auto input = AssetWriterInput::create(MediaType::Video, VideoOutputSettings{"avc1", width, height});
    input->setExpectsMediaDataInRealTime(false);
    writer->addInput(input);
    auto adaptor = PixelBufferAdaptor::create(input, PixelBufferAttributes{pixelFormat32BGRA, width, height});
    outcome.started = writer->startWriting();
    if (outcome.started) {
        writer->startSession(timeZero);
        // times is indexed by k, so it needs an entry for every frame.
        for (std::size_t k = 0; k < frames.size(); ++k) {
            auto pool = adaptor->pixelBufferPool();
            // A missing pool or buffer ends the loop; markAsFinished and finishWriting still run.
            if (!pool)
                break;
            PixelBufferRef buffer = pool->createPixelBuffer();
            if (!buffer)
                break;
            fillBuffer(*buffer, frames[k]);
            // Polls every 2 ms until the input is ready, giving up once the writer has failed,
            // since a failed input never reports ready again.
            while (!input->isReadyForMoreMediaData() && writer->status() != 3) {
                std::this_thread::sleep_for(readinessPoll);
            }
            if (writer->status() == 3)
                break;
            // A refused append is not counted and does not break the loop; the next pass sees the
            // failed status.
            if (adaptor->appendPixelBuffer(std::move(buffer), times[k])) {
                ++outcome.appended;
            }
        }
        // Only a started writer's input is marked finished; finishWriting below runs either way.
        input->markAsFinished();
    }
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    // The handler may run on another thread, so outcome and finished are touched only under the
    // mutex.
    writer->finishWriting([&] {
        std::lock_guard lock(mutex);
        ++outcome.handlerCalls;
        finished = true;
        done.notify_all();
    });
    std::unique_lock lock(mutex);
    // The predicate covers a handler that ran before the wait began, and any spurious wake-up.
    done.wait(lock, [&] { return finished; });
    lock.unlock();
    // Status and error are read only after the handler, when finishing is over.
    outcome.status = writer->status();
    outcome.error = writer->error();
    writer.reset(); // joins the writer's thread, so a second handler call would have shown by now
    return outcome;
}

marvolen::testing::RgbaImage toRgba(const Frame& frame) {
    marvolen::testing::RgbaImage image{static_cast<std::uint32_t>(frame.width), static_cast<std::uint32_t>(frame.height),
                                       frame.bgra};
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        // Swapping bytes 0 and 2 of each pixel trades blue and red, turning BGRA into RGBA; alpha
        // stays in place.
        std::swap(image.pixels[i], image.pixels[i + 2]);
    }
    return image;
}

} // namespace marvolen::media::testing
