#pragma once
#ifndef MARVOLEN_MEDIA_INTERNAL
#error "internal to platform/media"
#endif
// The shared state of one AssetWriter and its thread. The public writer, its input and the input's
// adaptor all reach it; the public writer alone decides its end (shutdown()).
//
// The writer's life is one State, moved only by moveTo(), which checks that the move is one of these:
//   Idle       -> Writing | Refused
//   Writing    -> Finishing | Failed | Abandoned
//   Finishing  -> Committing | Failed
//   Committing -> Completed | Failed
//   Failed     -> Abandoned (dropped with no finish asked for: the thread waiting for a handler ends)
//
// Frames travel through one bounded queue (frameQueueCapacity). append() checks the frame and its time at
// once (a bad one fails the writer before append returns), then queues it; the writer's thread converts
// queued frames in order and hands them to its EncodeStage, whose thread encodes and writes them while the
// next one is converted. Leaving Writing, or the input's end, closes the queue; a failure also drops what
// it holds, and makes isReady() false from that moment on.
//
// A writer has one thread of its own at a time: the pipeline's, started by startWriting, which runs the
// finish handlers once the file is done; or, for a writer that never started, one started by
// finishWriting only to run them. Either ends after the handlers have run.

#include "platform/foundation/BlockingQueue.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/ThreadSafety.h"
#include "platform/foundation/UniqueFunction.h"
#include "platform/media/AssetWriter.h"
#include "platform/media/PixelBuffer.h"
#include "platform/media/Time.h"
#include "platform/media/VideoOutputSettings.h"
#include "platform/media/WriterError.h"
#include "platform/media/internal/EncodeStage.h"
#include "platform/media/internal/FrameConverter.h"
#include "platform/media/internal/MovieEncoder.h"
#include "platform/media/internal/PartialFile.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace marvolen::media {

// Frames waiting for the writer's thread: enough to keep it busy while the next frame is drawn, few
// enough that each one (8 MB at 1080p) does not add up.
inline constexpr std::size_t frameQueueCapacity = 2;

class WriterCore : public std::enable_shared_from_this<WriterCore> {
public:
    enum class State {
        Idle,       // made: an input may be added
        Refused,    // failed before writing started; no file was made
        Writing,    // the file is open and frames are taken (until the input is marked finished)
        Finishing,  // finish asked for: queued frames are encoded and the file's index written
        Committing, // the file is taking the output's name: too late to cancel
        Completed,  // the file is in place
        Failed,     // failed after writing started; the file is removed
        Abandoned,  // the public writer was dropped without finishing; the file is removed
    };

    WriterCore(std::string path, FileType fileType) : path_(std::move(path)), fileType_(fileType) {}
    ~WriterCore();
    WriterCore(const WriterCore&) = delete;
    WriterCore& operator=(const WriterCore&) = delete;

    // The writer's operations (AssetWriter).
    bool canAddInput() const MARVOLEN_EXCLUDES(mutex_);
    void addInput(const VideoOutputSettings& settings, bool alreadyFinished) MARVOLEN_EXCLUDES(mutex_);
    [[nodiscard]] bool startWriting() MARVOLEN_EXCLUDES(mutex_);
    void startSession(Time sourceTime) MARVOLEN_EXCLUDES(mutex_);
    void finishWriting(foundation::UniqueFunction<void()> handler) MARVOLEN_EXCLUDES(mutex_);
    WriterStatus status() const MARVOLEN_EXCLUDES(mutex_);
    std::optional<foundation::Error> error() const MARVOLEN_EXCLUDES(mutex_);

    // The input's and the adaptor's operations.
    bool isReady() const MARVOLEN_EXCLUDES(mutex_);
    void markInputFinished() MARVOLEN_EXCLUDES(mutex_);
    bool hasStartedWriting() const MARVOLEN_EXCLUDES(mutex_);
    bool append(PixelBufferRef buffer, Time time) MARVOLEN_EXCLUDES(mutex_, appendMutex_);

    // The public writer is gone: an unfinished file is abandoned and removed, a finish already asked for
    // is completed; the thread is joined (or, when this runs on it, left to end by itself).
    void shutdown() MARVOLEN_EXCLUDES(mutex_);

    // Makes the writer's process stop cancel it (foundation/ProcessStop.h); called once it is made.
    static void cancelOnStop(const std::shared_ptr<WriterCore>& core);
    // Fails a writer that has not begun to give its file the output's name, with Cancelled: its thread
    // then drops the queued frames and removes the file. Does not wait for the thread.
    void cancel() MARVOLEN_EXCLUDES(mutex_);

private:
    struct QueuedFrame {
        PixelBufferRef buffer;
        std::int64_t pts;
    };
    enum class Work { Pipeline, HandlersOnly };

    // The one place the state changes; a move the diagram above does not have fails a check.
    void moveTo(State next) MARVOLEN_REQUIRES(mutex_);
    // Fails the writer with the error unless it has ended (the first failure is the one kept): Refused
    // before writing started, Failed after. False when it had ended.
    bool failLocked(foundation::Error error) MARVOLEN_REQUIRES(mutex_);
    // failLocked, then drops the queued frames outside the lock.
    void fail(foundation::Error error) MARVOLEN_EXCLUDES(mutex_);
    bool acceptsFramesLocked() const MARVOLEN_REQUIRES(mutex_);
    [[nodiscard]] foundation::Result<void> prepareLocked() MARVOLEN_REQUIRES(mutex_);
    [[nodiscard]] foundation::Result<std::int64_t> checkFrameLocked(const PixelBufferRef& buffer, Time time) const
        MARVOLEN_REQUIRES(mutex_);
    void startThreadLocked(Work work) MARVOLEN_REQUIRES(mutex_);
    void run() MARVOLEN_EXCLUDES(mutex_);
    void runHandlers() MARVOLEN_EXCLUDES(mutex_);
    [[nodiscard]] foundation::Result<void> openEncoder(std::int32_t timescale) MARVOLEN_EXCLUDES(mutex_);
    [[nodiscard]] foundation::Result<void> encodeFrame(QueuedFrame& frame, std::int32_t timescale)
        MARVOLEN_EXCLUDES(mutex_);
    [[nodiscard]] foundation::Result<void> finishFile(std::int32_t timescale) MARVOLEN_EXCLUDES(mutex_);

    const std::string path_;
    const FileType fileType_;
    foundation::BlockingQueue<QueuedFrame> frames_{frameQueueCapacity};

    // Held through a whole append, so that frames are checked and queued in one order.
    foundation::Mutex appendMutex_;

    mutable foundation::Mutex mutex_;
    foundation::ConditionVariable changed_;
    State state_ MARVOLEN_GUARDED_BY(mutex_) = State::Idle;
    std::optional<foundation::Error> error_ MARVOLEN_GUARDED_BY(mutex_); // set on Refused and Failed
    std::optional<VideoOutputSettings> settings_ MARVOLEN_GUARDED_BY(mutex_); // the input's, once added
    bool inputFinished_ MARVOLEN_GUARDED_BY(mutex_) = false; // the input's mark: no more frames
    std::optional<Time> sessionStart_ MARVOLEN_GUARDED_BY(mutex_);
    std::optional<Time> lastTime_ MARVOLEN_GUARDED_BY(mutex_);
    // Of the first frame: the file's time base is 1/timescale_.
    std::int32_t timescale_ MARVOLEN_GUARDED_BY(mutex_) = 0;
    std::int64_t lastPts_ MARVOLEN_GUARDED_BY(mutex_) = 0;
    std::vector<foundation::UniqueFunction<void()>> handlers_ MARVOLEN_GUARDED_BY(mutex_);
    std::thread thread_ MARVOLEN_GUARDED_BY(mutex_);
    // The thread has run the handlers and returns: a later finish needs a thread of its own.
    bool threadEnded_ MARVOLEN_GUARDED_BY(mutex_) = false;

    // Touched only by the writer's thread once it runs (and by startWriting before it starts it).
    MovieSettings movie_;
    std::unique_ptr<PartialFile> file_;
    std::unique_ptr<FrameConverter> converter_;
    std::unique_ptr<EncodeStage> stage_;
};

} // namespace marvolen::media
