/*
 * Drives one video writer from start to finish. Callers append frames under mutex_; each frame is
 * checked and given a pts in the file's time base before it enters a bounded queue. One background
 * thread started by startWriting takes frames off the queue and converts and submits them outside
 * the lock. Once finishing is asked for, it finishes the encoder and commits the partial file. The
 * condition variable changed_ carries every state change between appenders, the thread and
 * finishWriting, and completion handlers run on a writer-owned thread. A process stop cancels
 * every live writer through a registry of weak references.
 */
#include "platform/media/WriterCore.h"

#include "platform/foundation/ProcessStop.h"
#include "platform/media/MediaErrors.h"
#include "platform/media/OutputSettingsCheck.h"

#include <charconv>
#include <limits>
#include <vector>

namespace marvolen::media {
namespace {

__extension__ typedef __int128 Int128;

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

constexpr const char* kCancelledMessage = "Writing was cancelled: the process is stopping.";

// The writers made so far, for a stop to cancel; never destroyed, so it serves until the very end.
struct StoppableWriters {
    std::mutex mutex;
    std::vector<std::weak_ptr<WriterCore>> writers;
};

StoppableWriters& stoppableWriters() {
    // Allocated once and never freed, so a stop that arrives during static destruction still finds
    // the list.
    static StoppableWriters* const writers = new StoppableWriters;
    return *writers;
}

void stopWriters(foundation::StopUrgency urgency) {
    // An immediate stop only removes hidden files and takes no writer lock; any other urgency
    // cancels each writer still alive.
    if (urgency == foundation::StopUrgency::Immediate) {
        PartialFile::removeEveryHiddenFileNow();
        return;
    }
    std::vector<std::weak_ptr<WriterCore>> writers;
    {
        std::lock_guard lock(stoppableWriters().mutex);
        writers = stoppableWriters().writers;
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
    std::lock_guard lock(all.mutex);
    // Expired entries are pruned at each registration. Weak references keep the list from
    // extending any writer's life.
    std::erase_if(all.writers, [](const std::weak_ptr<WriterCore>& weak) { return weak.expired(); });
    all.writers.push_back(core);
}

void WriterCore::cancel() {
    std::lock_guard lock(mutex_);
    // Once the rename has begun or the file is complete, cancelling changes nothing. Otherwise the
    // Cancelled failure clears the queue and wakes the thread.
    if (committing_ || status_ == WriterStatus::Completed) {
        return;
    }
    failLocked(WriterErrorCode::Cancelled, kCancelledMessage);
}

WriterCore::~WriterCore() {
    if (thread_.joinable()) {
        // When the last reference drops on the writer's own thread, joining would wait on itself,
        // so that thread is detached instead.
        if (thread_.get_id() == std::this_thread::get_id()) {
            thread_.detach();
        } else {
            thread_.join();
        }
    }
}

bool WriterCore::canAddInput() const {
    std::lock_guard lock(mutex_);
    return status_ == WriterStatus::Unknown && !settings_;
}

void WriterCore::addInput(const VideoOutputSettings& settings, bool alreadyFinished) {
    std::lock_guard lock(mutex_);
    // A second input, or one added after start, is ignored silently; canAddInput answers the same
    // test.
    if (status_ == WriterStatus::Unknown && !settings_) {
        settings_ = settings;
        inputFinished_ = alreadyFinished;
    }
}

bool WriterCore::startWriting() {
    std::lock_guard lock(mutex_);
    // Only the first call can start: afterwards the status is Writing or Failed, so later calls
    // answer false.
    if (status_ != WriterStatus::Unknown) {
        return false;
    }
    if (!settings_) {
        failLocked(WriterErrorCode::InvalidSettings, "Writing cannot start: the writer has no video input.");
        return false;
    }
    if (auto problem = checkOutputSettings(*settings_)) {
        failLocked(std::move(*problem));
        return false;
    }
    // Asked after this writer became cancellable, so a stop cannot slip in between.
    if (foundation::stopRequested()) {
        failLocked(WriterErrorCode::Cancelled, kCancelledMessage);
        return false;
    }
    auto file = PartialFile::create(path_);
    if (!file) {
        failLocked(std::move(file).takeError());
        return false;
    }
    file_ = std::move(file).value();
    // The timescale of 1 is replaced in openEncoder by the file's time base, which is known only
    // once a frame or a finish arrives.
    movie_ = MovieSettings{static_cast<int>(settings_->width), static_cast<int>(settings_->height), fileType_, 1};
    status_ = WriterStatus::Writing;
    writingStarted_ = true;
    // writingStarted_ is never cleared, so it stays true after a failure and an adaptor's pool can
    // still appear.
    startThreadLocked(true);
    return true;
}

void WriterCore::startSession(Time sourceTime) {
    std::lock_guard lock(mutex_);
    // Later calls are ignored once a start is set or when the writer is not writing; an invalid
    // first time fails the writer.
    if (status_ != WriterStatus::Writing || sessionStart_) {
        return;
    }
    if (!sourceTime.isValid()) {
        failLocked(WriterErrorCode::InvalidTime,
                   "Invalid session start time " + timeText(sourceTime) + ": the timescale must be positive.");
        return;
    }
    sessionStart_ = sourceTime;
}

void WriterCore::finishWriting(foundation::UniqueFunction<void()> handler) {
    std::lock_guard lock(mutex_);
    handlers_.push_back(std::move(handler));
    finishRequested_ = true;
    // A running thread picks the handler up: run or runHandlers empties handlers_ before clearing
    // threadRunning_.
    if (threadRunning_) {
        changed_.notify_all();
        return;
    }
    // Finishing an unstarted writer fails it first, so its handler sees Failed and an InvalidState
    // error.
    if (status_ == WriterStatus::Unknown) {
        failLocked(WriterErrorCode::InvalidState, "Writing was finished before it was started.");
    }
    // The thread that ran before has ended (it cleared threadRunning_ as its last step under the lock), so
    // joining it here is quick. A fresh thread runs the handler: never the caller's.
    if (thread_.joinable()) {
        thread_.join();
    }
    startThreadLocked(false);
}

WriterStatus WriterCore::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

std::optional<foundation::Error> WriterCore::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

bool WriterCore::isReady() const {
    std::lock_guard lock(mutex_);
    // Ready means appends are accepted and the queue is below kQueueCapacity.
    return isWritingLocked() && queue_.size() < kQueueCapacity;
}

void WriterCore::markInputFinished() {
    std::lock_guard lock(mutex_);
    // This makes isWritingLocked false, so further appends are refused, and appenders waiting for
    // room wake and answer false.
    inputFinished_ = true;
    changed_.notify_all();
}

bool WriterCore::hasStartedWriting() const {
    std::lock_guard lock(mutex_);
    return writingStarted_;
}

bool WriterCore::append(PixelBufferRef buffer, Time time) {
    std::unique_lock lock(mutex_);
    // Once the writer is no longer writing, an append is refused without failing it; a bad frame,
    // by contrast, fails the writer.
    if (!isWritingLocked()) {
        return false;
    }
    std::int64_t pts = 0;
    if (auto problem = checkFrameLocked(buffer, time, pts)) {
        failLocked(std::move(*problem));
        return false;
    }
    // A caller that did not wait for readiness waits here: a frame is never dropped for want of room.
    changed_.wait(lock, [&] { return queue_.size() < kQueueCapacity || !isWritingLocked(); });
    // Tested again because the writer may have failed, finished or been dropped while this call
    // waited.
    if (!isWritingLocked()) {
        return false;
    }
    // The first queued frame fixes the file's timescale; later frames may use other timescales and
    // are converted to it.
    if (!lastTime_) {
        timescale_ = time.timescale;
    }
    lastTime_ = time;
    lastPts_ = pts;
    queue_.push_back(QueuedFrame{std::move(buffer), pts});
    changed_.notify_all();
    return true;
}

void WriterCore::shutdown() {
    std::unique_lock lock(mutex_);
    // dropped_ ends run unless finishing was asked for, and it wakes any appender waiting for
    // room.
    dropped_ = true;
    changed_.notify_all();
    if (!thread_.joinable()) {
        return;
    }
    if (thread_.get_id() == std::this_thread::get_id()) {
        // The last reference went away in a finish handler; the thread ends right after it.
        thread_.detach();
        return;
    }
    // Joined outside the lock because the thread needs mutex_ to leave run.
    std::thread thread = std::move(thread_);
    lock.unlock();
    thread.join();
}

void WriterCore::failLocked(WriterErrorCode code, std::string message) {
    failLocked(writerError(code, std::move(message)));
}

void WriterCore::failLocked(foundation::Error error) {
    if (status_ == WriterStatus::Failed) {
        return; // the first failure is the one reported
    }
    status_ = WriterStatus::Failed;
    error_ = std::move(error);
    // Clearing the queue drops its buffer references, and the notify wakes both the thread and
    // waiting appenders.
    queue_.clear();
    changed_.notify_all();
}

bool WriterCore::isWritingLocked() const {
    return status_ == WriterStatus::Writing && !inputFinished_ && !finishRequested_ && !dropped_;
}

std::optional<foundation::Error> WriterCore::checkFrameLocked(const PixelBufferRef& buffer, Time time,
                                                              std::int64_t& pts) const {
    // The checks run in a fixed order, so a frame with several faults reports the first: the
    // session, the buffer, the time's validity, the order against the start and the previous
    // frame, then the rounded pts.
    if (!sessionStart_) {
        return writerError(WriterErrorCode::InvalidState, "A frame was appended before the session was started.");
    }
    if (!buffer) {
        return writerError(WriterErrorCode::InvalidBuffer,
                           "No pixel buffer was given for the frame at " + timeText(time) + ".");
    }
    // Rows must hold at least width × 4 bytes, the BGRA size of one row; padding beyond that is
    // allowed.
    if (buffer->pixelFormatType() != kPixelFormat32BGRA || buffer->width() != settings_->width ||
        buffer->height() != settings_->height || !buffer->baseAddress() ||
        buffer->bytesPerRow() < static_cast<std::size_t>(settings_->width) * 4) {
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
    // The comparison is exact, so 1/30 after 2/60 is refused as not increasing.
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
    // Adding half the denominator rounds to the nearest tick; the numerator is never negative
    // after the check against the start. For example, start 0/1, time 15/30 and file timescale 30
    // give a numerator of 15, a denominator of 30 and ticks of 465 / 30, which truncates to 15.
    const Int128 ticks = (numerator * timescale + denominator / 2) / denominator;
    if (ticks > std::numeric_limits<std::int64_t>::max()) {
        return writerError(WriterErrorCode::InvalidTime,
                           "The presentation time " + timeText(time) + " is too far from the session's start.");
    }
    pts = static_cast<std::int64_t>(ticks);
    // Distinct times can round to the same tick. With file timescale 30 and start 0/1, 1001/60000
    // gives (30030 + 30000) / 60000 = 1 and 2002/60000 gives (60060 + 30000) / 60000 = 1, so the
    // second frame is refused.
    if (lastTime_ && pts <= lastPts_) {
        return writerError(WriterErrorCode::TimeNotIncreasing,
                           "The presentation time " + timeText(time) +
                               " cannot be told apart from the previous frame's in the file's time base 1/" +
                               std::to_string(timescale) + ".");
    }
    return std::nullopt;
}

void WriterCore::startThreadLocked(bool writing) {
    threadRunning_ = true;
    // The thread holds a shared reference, so the core outlives it; writing selects the encoding
    // loop, otherwise only the handlers run.
    thread_ = std::thread([self = shared_from_this(), writing] {
        if (writing) {
            self->run();
        } else {
            std::unique_lock lock(self->mutex_);
            self->runHandlers(lock);
        }
    });
}

void WriterCore::run() {
    std::unique_lock lock(mutex_);
    // Encode queued frames until finishing is due, the writer fails, or it is abandoned.
    for (;;) {
        changed_.wait(
            lock, [&] { return !queue_.empty() || finishRequested_ || dropped_ || status_ == WriterStatus::Failed; });
        // A dropped writer with no finish pending abandons its work, and releasing file_ below
        // removes the hidden file.
        if (status_ == WriterStatus::Failed || (dropped_ && !finishRequested_)) {
            break;
        }
        // Read under the lock, since append sets timescale_ when the first frame is queued.
        const std::int32_t timescale = timescale_;
        if (!queue_.empty()) {
            QueuedFrame frame = std::move(queue_.front());
            queue_.pop_front();
            changed_.notify_all();
            lock.unlock();
            // Encoding runs without the lock so that appends and status queries can go on
            // meanwhile.
            auto encoded = encodeFrame(frame, timescale);
            frame.buffer.reset();
            lock.lock();
            if (!encoded) {
                failLocked(std::move(encoded).takeError());
            }
            continue;
        }
        // Finishing was asked for and every frame is written: appends are refused from that moment on.
        // Without any frame the file's time base is that of the session's start.
        const std::int32_t fileTimescale = timescale != 0 ? timescale : (sessionStart_ ? sessionStart_->timescale : 1);
        lock.unlock();
        auto finished = finishFile(fileTimescale);
        lock.lock();
        if (finished) {
            status_ = WriterStatus::Completed;
        } else {
            failLocked(std::move(finished).takeError());
        }
        break;
    }
    // Release the encoder and the file; a file that was not moved into place is removed with it.
    lock.unlock();
    // The stage holds the encoder opened on *file_, so it is released before the file.
    stage_.reset();
    converter_.reset();
    file_.reset();
    lock.lock();
    // After completion or failure the thread waits until finishWriting has queued handlers or the
    // writer is dropped, then runs them.
    changed_.wait(lock, [&] { return finishRequested_ || dropped_; });
    runHandlers(lock);
}

void WriterCore::runHandlers(std::unique_lock<std::mutex>& lock) {
    while (!handlers_.empty()) {
        // Handlers run in the order they were queued, one at a time without the lock; a handler
        // that finishWriting queues meanwhile is run by this same loop.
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
    // Cleared only with the list empty and the lock held, so finishWriting either has its handler
    // run here or starts a new thread.
    threadRunning_ = false;
}

foundation::Result<void> WriterCore::openEncoder(std::int32_t timescale) {
    // Opened lazily, at the first frame or at finish, because the time base comes from the first
    // queued frame.
    MovieSettings settings = movie_;
    settings.timescale = timescale;
    auto encoder = MovieEncoder::open(settings, *file_);
    if (!encoder) {
        return std::move(encoder).takeError();
    }
    auto converter = FrameConverter::create(settings.width, settings.height);
    if (!converter) {
        // On this failure the encoder already opened is dropped with its local Result, and stage_
        // stays null.
        return std::move(converter).takeError();
    }
    converter_ = std::move(converter).value();
    // The stage's failure shows at once, even while this thread is busy converting the next frame.
    stage_ = std::make_unique<EncodeStage>(std::move(encoder).value(), [this](foundation::Error error) {
        std::lock_guard lock(mutex_);
        failLocked(std::move(error));
    });
    return {};
}

foundation::Result<void> WriterCore::encodeFrame(QueuedFrame& frame, std::int32_t timescale) {
    if (!stage_) {
        if (auto opened = openEncoder(timescale); !opened) {
            return opened;
        }
    }
    // The converter reuses its own frame, so the pts is set just before submission.
    auto converted = converter_->convert(*frame.buffer);
    frame.buffer.reset(); // back to its pool as soon as it is read
    if (!converted) {
        return std::move(converted).takeError();
    }
    converted.value()->pts = frame.pts;
    return stage_->submit(std::move(converted).value());
}

foundation::Result<void> WriterCore::finishFile(std::int32_t timescale) {
    // A session with no frame still opens the encoder here, so finish has an encoder to close.
    if (!stage_) {
        if (auto opened = openEncoder(timescale); !opened) {
            return opened;
        }
    }
    auto finished = stage_->finish();
    stage_.reset(); // its thread has ended and the encoder is released: no more writes reach the file
    if (!finished) {
        return finished;
    }
    {
        std::lock_guard lock(mutex_);
        if (status_ == WriterStatus::Failed) {
            return *error_; // cancelled while finishing: the file is not given the name
        }
        // committing_ is set under the same lock as this check, so a cancel that comes later
        // returns without effect.
        committing_ = true;
    }
    // run reports a failed commit through failLocked; the hidden file is then removed when file_
    // is reset.
    return file_->commit();
}

} // namespace marvolen::media
