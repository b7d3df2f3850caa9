#pragma once
// Internal: the shared state of one AssetWriter and its thread. The public writer, its input and the
// input's adaptor all reach it; the public writer alone decides its end (shutdown()).
//
// The queue holds at most kQueueCapacity frames. append() checks the frame and its time at once (a bad
// one fails the writer before append returns), then queues it; the writer's thread converts queued
// frames in order and hands them to its EncodeStage, whose thread encodes and writes them while the
// next one is converted. Any failure, on either side, sets status Failed and error() under the
// lock, drops the queued frames, and makes isReady() false from that moment on.

#include "platform/foundation/Result.h"
#include "platform/foundation/UniqueFunction.h"
#include "platform/media/AssetWriter.h"
#include "platform/media/EncodeStage.h"
#include "platform/media/FrameConverter.h"
#include "platform/media/MovieEncoder.h"
#include "platform/media/PartialFile.h"
#include "platform/media/PixelBuffer.h"
#include "platform/media/Time.h"
#include "platform/media/VideoOutputSettings.h"
#include "platform/media/WriterError.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace marvolen::media {

// Frames waiting for the writer's thread: enough to keep it busy while the next frame is drawn, few
// enough that each one (8 MB at 1080p) does not add up.
inline constexpr std::size_t kQueueCapacity = 2;

class WriterCore : public std::enable_shared_from_this<WriterCore> {
public:
    WriterCore(std::string path, FileType fileType) : path_(std::move(path)), fileType_(fileType) {}
    ~WriterCore();
    WriterCore(const WriterCore&) = delete;
    WriterCore& operator=(const WriterCore&) = delete;

    // The writer's operations (AssetWriter).
    bool canAddInput() const;
    void addInput(const VideoOutputSettings& settings, bool alreadyFinished);
    [[nodiscard]] bool startWriting();
    void startSession(Time sourceTime);
    void finishWriting(foundation::UniqueFunction<void()> handler);
    WriterStatus status() const;
    std::optional<foundation::Error> error() const;

    // The input's and the adaptor's operations.
    bool isReady() const;
    void markInputFinished();
    bool hasStartedWriting() const;
    bool append(PixelBufferRef buffer, Time time);

    // The public writer is gone: an unfinished file is abandoned and removed, a finish already asked for
    // is completed; the thread is joined (or, when this runs on it, left to end by itself).
    void shutdown();

    // Makes the writer's process stop cancel it (foundation/ProcessStop.h); called once it is made.
    static void cancelOnStop(const std::shared_ptr<WriterCore>& core);
    // Fails a writer that has not begun to give its file the output's name, with Cancelled: its thread
    // then drops the queued frames and removes the file. Does not wait for the thread.
    void cancel();

private:
    struct QueuedFrame {
        PixelBufferRef buffer;
        std::int64_t pts;
    };

    void failLocked(WriterErrorCode code, std::string message);
    void failLocked(foundation::Error error);
    bool isWritingLocked() const;
    std::optional<foundation::Error> checkFrameLocked(const PixelBufferRef& buffer, Time time, std::int64_t& pts) const;
    void startThreadLocked(bool writing);
    void run();
    void runHandlers(std::unique_lock<std::mutex>& lock);
    [[nodiscard]] foundation::Result<void> openEncoder(std::int32_t timescale);
    [[nodiscard]] foundation::Result<void> encodeFrame(QueuedFrame& frame, std::int32_t timescale);
    [[nodiscard]] foundation::Result<void> finishFile(std::int32_t timescale);

    const std::string path_;
    const FileType fileType_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    WriterStatus status_ = WriterStatus::Unknown;
    std::optional<foundation::Error> error_;
    std::optional<VideoOutputSettings> settings_;
    bool inputFinished_ = false;
    bool writingStarted_ = false;
    std::optional<Time> sessionStart_;
    std::optional<Time> lastTime_;
    std::int32_t timescale_ = 0; // of the first frame: the file's time base is 1/timescale_
    std::int64_t lastPts_ = 0;
    std::deque<QueuedFrame> queue_;
    bool finishRequested_ = false;
    bool committing_ = false; // the file is taking its name: too late to cancel
    bool dropped_ = false;
    std::vector<foundation::UniqueFunction<void()>> handlers_;
    bool threadRunning_ = false;
    std::thread thread_;

    // Touched only by the writer's thread once it runs (and by startWriting before it starts it).
    MovieSettings movie_;
    std::unique_ptr<PartialFile> file_;
    std::unique_ptr<FrameConverter> converter_;
    std::unique_ptr<EncodeStage> stage_;
};

} // namespace marvolen::media
