#include "platform/media/internal/WriterCore.h"

#include "platform/foundation/PixelLayout.h"
#include "platform/foundation/ProcessStop.h"
#include "platform/media/internal/OutputSettingsCheck.h"

#include <charconv>
#include <limits>
#include <mutex>
#include <vector>

namespace marvolen::media {
namespace {

__extension__ typedef __int128 Int128;

using State = WriterCore::State;

// A time for messages: "15/30 (0.5 s)".
std::string timeText(Time time) {
    std::string text = std::to_string(time.value) + "/" + std::to_string(time.timescale);
    if (time.isValid()) {
        char seconds[32];
        const auto end = std::to_chars(seconds, seconds + sizeof seconds, timeGetSeconds(time)).ptr;
        text += " (" + std::string(seconds, end) + " s)";
    }
    return text;
}

constexpr const char* cancelledMessage = "Writing was cancelled: the process is stopping.";

bool isAllowed(State from, State to) {
    switch (from) {
    case State::Idle: return to == State::Writing || to == State::Refused;
    case State::Writing: return to == State::Finishing || to == State::Failed || to == State::Abandoned;
    case State::Finishing: return to == State::Committing || to == State::Failed;
    case State::Committing: return to == State::Completed || to == State::Failed;
    case State::Failed: return to == State::Abandoned;
    case State::Refused:
    case State::Completed:
    case State::Abandoned: return false;
    }
    return false;
}

// The writers made so far, for a stop to cancel; never destroyed, so it serves until the very end.
struct StoppableWriters {
    foundation::Mutex mutex;
    std::vector<std::weak_ptr<WriterCore>> writers MARVOLEN_GUARDED_BY(mutex);
};

StoppableWriters& stoppableWriters() {
    static StoppableWriters* const writers = new StoppableWriters;
    return *writers;
}

void stopWriters(foundation::StopUrgency urgency) {
    if (urgency == foundation::StopUrgency::Immediate) {
        PartialFile::removeEveryHiddenFileNow();
        return;
    }
    std::vector<std::weak_ptr<WriterCore>> writers;
    {
        StoppableWriters& all = stoppableWriters();
        foundation::MutexLock lock(all.mutex);
        writers = all.writers;
    }
    // Cancelled outside the list's lock: a writer's own lock is never taken under it.
    for (const std::weak_ptr<WriterCore>& weak : writers) {
        if (const std::shared_ptr<WriterCore> writer = weak.lock()) writer->cancel();
    }
}

} // namespace

void WriterCore::cancelOnStop(const std::shared_ptr<WriterCore>& core) {
    static std::once_flag registered;
    std::call_once(registered, [] { foundation::addStopCanceller(stopWriters); });
    StoppableWriters& all = stoppableWriters();
    foundation::MutexLock lock(all.mutex);
    std::erase_if(all.writers, [](const std::weak_ptr<WriterCore>& weak) { return weak.expired(); });
    all.writers.push_back(core);
}

void WriterCore::cancel() {
    std::deque<QueuedFrame> dropped; // destroyed after the lock is let go
    foundation::MutexLock lock(mutex_);
    if (state_ == State::Committing || !failLocked(writerError(WriterErrorCode::Cancelled, cancelledMessage))) {
        return;
    }
    dropped = frames_.takeAll();
}

WriterCore::~WriterCore() {
    // No other reference is left, so no lock is needed; the analysis does not look into destructors.
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id()) {
            thread_.detach();
        } else {
            thread_.join();
        }
    }
}

void WriterCore::moveTo(State next) {
    MARVOLEN_CHECK_MSG(isAllowed(state_, next), "the writer's state cannot move that way");
    state_ = next;
    if (next != State::Writing) {
        frames_.close(); // no more frames: the thread drains what is queued, or drops it on failure
    }
    changed_.notifyAll();
}

bool WriterCore::failLocked(foundation::Error error) {
    State next = State::Failed;
    switch (state_) {
    case State::Idle: next = State::Refused; break;
    case State::Writing:
    case State::Finishing:
    case State::Committing: next = State::Failed; break;
    case State::Refused:
    case State::Completed:
    case State::Failed:
    case State::Abandoned: return false;
    }
    error_ = std::move(error);
    moveTo(next);
    return true;
}

void WriterCore::fail(foundation::Error error) {
    std::deque<QueuedFrame> dropped; // destroyed after the lock is let go
    foundation::MutexLock lock(mutex_);
    if (failLocked(std::move(error))) {
        dropped = frames_.takeAll();
    }
}

bool WriterCore::acceptsFramesLocked() const { return state_ == State::Writing && !inputFinished_; }

bool WriterCore::canAddInput() const {
    foundation::MutexLock lock(mutex_);
    return state_ == State::Idle && !settings_;
}

void WriterCore::addInput(const VideoOutputSettings& settings, bool alreadyFinished) {
    foundation::MutexLock lock(mutex_);
    if (state_ == State::Idle && !settings_) {
        settings_ = settings;
        if (alreadyFinished) {
            inputFinished_ = true;
            frames_.close();
        }
    }
}

foundation::Result<void> WriterCore::prepareLocked() {
    if (!settings_) {
        return writerError(WriterErrorCode::InvalidSettings, "Writing cannot start: the writer has no video input.");
    }
    MARVOLEN_TRY(checkOutputSettings(*settings_));
    // Asked after this writer became cancellable, so a stop cannot slip in between.
    if (foundation::stopRequested()) {
        return writerError(WriterErrorCode::Cancelled, cancelledMessage);
    }
    file_ = MARVOLEN_TRY(PartialFile::create(path_));
    movie_ = MovieSettings{static_cast<int>(settings_->width), static_cast<int>(settings_->height), fileType_, 1};
    return {};
}

bool WriterCore::startWriting() {
    foundation::MutexLock lock(mutex_);
    if (state_ != State::Idle) {
        return false;
    }
    if (foundation::Result<void> prepared = prepareLocked(); !prepared) {
        failLocked(std::move(prepared).takeError());
        return false;
    }
    moveTo(State::Writing);
    startThreadLocked(Work::Pipeline);
    return true;
}

void WriterCore::startSession(Time sourceTime) {
    foundation::MutexLock lock(mutex_);
    if (state_ != State::Writing || sessionStart_) {
        return;
    }
    if (!sourceTime.isValid()) {
        failLocked(writerError(WriterErrorCode::InvalidTime,
                               "Invalid session start time " + timeText(sourceTime) + ": the timescale must be positive."));
        return;
    }
    sessionStart_ = sourceTime;
}

void WriterCore::finishWriting(foundation::UniqueFunction<void()> handler) {
    foundation::MutexLock lock(mutex_);
    handlers_.push_back(std::move(handler));
    if (state_ == State::Idle) {
        failLocked(writerError(WriterErrorCode::InvalidState, "Writing was finished before it was started."));
    } else if (state_ == State::Writing) {
        moveTo(State::Finishing);
    }
    changed_.notifyAll();
    if (!thread_.joinable()) {
        startThreadLocked(Work::HandlersOnly); // never started: a thread of the writer's still runs the handler
    } else if (threadEnded_) {
        // A finish asked for again after the handlers ran: the ended thread is joined by its successor.
        std::thread ended = std::move(thread_);
        threadEnded_ = false;
        thread_ = std::thread([self = shared_from_this(), ended = std::move(ended)]() mutable {
            ended.join();
            self->runHandlers();
        });
    }
}

WriterStatus WriterCore::status() const {
    foundation::MutexLock lock(mutex_);
    switch (state_) {
    case State::Idle: return WriterStatus::Unknown;
    case State::Writing:
    case State::Finishing:
    case State::Committing: return WriterStatus::Writing;
    case State::Completed: return WriterStatus::Completed;
    case State::Refused:
    case State::Failed:
    case State::Abandoned: return WriterStatus::Failed;
    }
    return WriterStatus::Unknown;
}

std::optional<foundation::Error> WriterCore::error() const {
    foundation::MutexLock lock(mutex_);
    return error_;
}

bool WriterCore::isReady() const {
    {
        foundation::MutexLock lock(mutex_);
        if (!acceptsFramesLocked()) {
            return false;
        }
    }
    return !frames_.full();
}

void WriterCore::markInputFinished() {
    foundation::MutexLock lock(mutex_);
    inputFinished_ = true;
    frames_.close(); // the end of the stream: an append waiting for room gives up
}

bool WriterCore::hasStartedWriting() const {
    foundation::MutexLock lock(mutex_);
    return state_ != State::Idle && state_ != State::Refused;
}

bool WriterCore::append(PixelBufferRef buffer, Time time) {
    foundation::MutexLock serial(appendMutex_);
    std::deque<QueuedFrame> dropped; // destroyed after the lock is let go
    std::optional<QueuedFrame> frame;
    {
        foundation::MutexLock lock(mutex_);
        if (!acceptsFramesLocked()) {
            return false;
        }
        foundation::Result<std::int64_t> pts = checkFrameLocked(buffer, time);
        if (!pts) {
            failLocked(std::move(pts).takeError());
            dropped = frames_.takeAll();
            return false;
        }
        if (!lastTime_) {
            timescale_ = time.timescale;
        }
        lastTime_ = time;
        lastPts_ = pts.value();
        frame.emplace(QueuedFrame{std::move(buffer), pts.value()});
    }
    // A caller that did not wait for readiness waits here: a frame is never dropped for want of room. The
    // queue refuses it once the writer has failed, is finishing, was dropped or its input has ended.
    return frames_.push(std::move(*frame)) != foundation::BlockingQueue<QueuedFrame>::Pushed::Refused;
}

void WriterCore::shutdown() {
    std::deque<QueuedFrame> dropped; // destroyed after the lock is let go
    std::thread thread;
    {
        foundation::MutexLock lock(mutex_);
        if (state_ == State::Writing || (state_ == State::Failed && handlers_.empty())) {
            moveTo(State::Abandoned);
            dropped = frames_.takeAll();
        }
        if (!thread_.joinable()) {
            return;
        }
        if (thread_.get_id() == std::this_thread::get_id()) {
            // The last reference went away in a finish handler; the thread ends right after it.
            thread_.detach();
            return;
        }
        thread = std::move(thread_);
    }
    thread.join();
}

foundation::Result<std::int64_t> WriterCore::checkFrameLocked(const PixelBufferRef& buffer, Time time) const {
    if (!sessionStart_) {
        return writerError(WriterErrorCode::InvalidState, "A frame was appended before the session was started.");
    }
    if (!buffer) {
        return writerError(WriterErrorCode::InvalidBuffer,
                           "No pixel buffer was given for the frame at " + timeText(time) + ".");
    }
    if (buffer->pixelFormatType() != pixelFormat32BGRA || buffer->width() != settings_->width ||
        buffer->height() != settings_->height || !buffer->baseAddress() ||
        buffer->bytesPerRow() < static_cast<std::size_t>(settings_->width) * foundation::bytesPerPixel) {
        return writerError(
            WriterErrorCode::InvalidBuffer,
            "The pixel buffer is " + std::to_string(buffer->width()) + "x" + std::to_string(buffer->height()) +
                " of format " + std::to_string(buffer->pixelFormatType()) + "; the input takes " +
                std::to_string(settings_->width) + "x" + std::to_string(settings_->height) + " BGRA buffers.");
    }
    if (!time.isValid()) {
        return writerError(WriterErrorCode::InvalidTime,
                           "Invalid presentation time " + timeText(time) +
                               ": the timescale must be positive (a frame rate of zero or below gives no valid time).");
    }
    if (timeCompare(time, *sessionStart_) < 0) {
        return writerError(WriterErrorCode::InvalidTime, "The presentation time " + timeText(time) +
                                                             " is before the session's start " +
                                                             timeText(*sessionStart_) + ".");
    }
    if (lastTime_ && timeCompare(time, *lastTime_) <= 0) {
        return writerError(WriterErrorCode::TimeNotIncreasing, "The presentation time " + timeText(time) +
                                                                   " does not come after the previous frame's " +
                                                                   timeText(*lastTime_) + ".");
    }
    // (time - start) in the file's time base 1/timescale, rounded to the nearest tick.
    const std::int32_t timescale = lastTime_ ? timescale_ : time.timescale;
    const Time start = *sessionStart_;
    const Int128 numerator =
        static_cast<Int128>(time.value) * start.timescale - static_cast<Int128>(start.value) * time.timescale;
    const Int128 denominator = static_cast<Int128>(time.timescale) * start.timescale;
    const Int128 ticks = (numerator * timescale + denominator / 2) / denominator;
    if (ticks > std::numeric_limits<std::int64_t>::max()) {
        return writerError(WriterErrorCode::InvalidTime,
                           "The presentation time " + timeText(time) + " is too far from the session's start.");
    }
    const auto pts = static_cast<std::int64_t>(ticks);
    if (lastTime_ && pts <= lastPts_) {
        return writerError(WriterErrorCode::TimeNotIncreasing,
                           "The presentation time " + timeText(time) +
                               " cannot be told apart from the previous frame's in the file's time base 1/" +
                               std::to_string(timescale) + ".");
    }
    return pts;
}

void WriterCore::startThreadLocked(Work work) {
    thread_ = std::thread([self = shared_from_this(), work] {
        if (work == Work::Pipeline) {
            self->run();
        }
        self->runHandlers();
    });
}

void WriterCore::run() {
    // Encode queued frames until the queue closes: finishing, the input's end, a failure or abandonment.
    while (std::optional<QueuedFrame> frame = frames_.pop()) {
        std::int32_t timescale = 0;
        {
            foundation::MutexLock lock(mutex_);
            if (state_ != State::Writing && state_ != State::Finishing) {
                break; // failed or abandoned: what is left is dropped
            }
            timescale = timescale_;
        }
        foundation::Result<void> encoded = encodeFrame(*frame, timescale);
        frame.reset();
        if (!encoded) {
            fail(std::move(encoded).takeError());
            break;
        }
    }
    std::int32_t fileTimescale = 1;
    bool finishing = false;
    {
        foundation::MutexLock lock(mutex_);
        // The input's end closes the queue while writing goes on: finishing, or the writer's end, follows.
        changed_.wait(lock, [this]() MARVOLEN_REQUIRES(mutex_) { return state_ != State::Writing; });
        finishing = state_ == State::Finishing;
        // Without any frame the file's time base is that of the session's start.
        fileTimescale = timescale_ != 0 ? timescale_ : (sessionStart_ ? sessionStart_->timescale : 1);
    }
    if (finishing) {
        foundation::Result<void> finished = finishFile(fileTimescale);
        if (finished) {
            foundation::MutexLock lock(mutex_);
            moveTo(State::Completed);
        } else {
            fail(std::move(finished).takeError());
        }
    }
    // Release the encoder and the file; a file that was not moved into place is removed with it.
    stage_.reset();
    converter_.reset();
    file_.reset();
    frames_.takeAll();
}

void WriterCore::runHandlers() {
    foundation::MutexLock lock(mutex_);
    changed_.wait(lock, [this]() MARVOLEN_REQUIRES(mutex_) {
        return !handlers_.empty() || state_ == State::Abandoned;
    });
    while (!handlers_.empty()) {
        foundation::UniqueFunction<void()> handler = std::move(handlers_.front());
        handlers_.erase(handlers_.begin());
        lock.unlock();
        if (handler) {
            handler();
        }
        // What the handler holds (perhaps the writer itself) is dropped before the lock is taken again.
        handler = foundation::UniqueFunction<void()>();
        lock.lock();
    }
    threadEnded_ = true;
}

foundation::Result<void> WriterCore::openEncoder(std::int32_t timescale) {
    MovieSettings settings = movie_;
    settings.timescale = timescale;
    std::unique_ptr<MovieEncoder> encoder = MARVOLEN_TRY(MovieEncoder::open(settings, *file_));
    converter_ = MARVOLEN_TRY(FrameConverter::create(settings.width, settings.height));
    // The stage's failure shows at once, even while this thread is busy converting the next frame.
    stage_ = std::make_unique<EncodeStage>(std::move(encoder), [this](foundation::Error error) { fail(std::move(error)); });
    return {};
}

foundation::Result<void> WriterCore::encodeFrame(QueuedFrame& frame, std::int32_t timescale) {
    if (!stage_) {
        MARVOLEN_TRY(openEncoder(timescale));
    }
    foundation::Result<FramePtr> converted = converter_->convert(*frame.buffer);
    frame.buffer.reset(); // back to its pool as soon as it is read
    FramePtr yuv = MARVOLEN_TRY(std::move(converted));
    yuv->pts = frame.pts;
    return stage_->submit(std::move(yuv));
}

foundation::Result<void> WriterCore::finishFile(std::int32_t timescale) {
    if (!stage_) {
        MARVOLEN_TRY(openEncoder(timescale));
    }
    foundation::Result<void> finished = stage_->finish();
    stage_.reset(); // its thread has ended and the encoder is released: no more writes reach the file
    MARVOLEN_TRY(std::move(finished));
    {
        foundation::MutexLock lock(mutex_);
        if (state_ != State::Finishing) {
            return *error_; // cancelled while finishing: the file is not given the name
        }
        moveTo(State::Committing);
    }
    return file_->commit();
}

} // namespace marvolen::media
