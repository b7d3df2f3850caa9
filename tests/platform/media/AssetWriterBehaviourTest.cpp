// The writer's life: inputs, the pool's appearance, back-pressure, the finish handler, its thread, and
// what is left on disk when a writer is dropped or fails while writing.

#include "MediaTestSupport.h"

#include "platform/foundation/ProcessStop.h"
#include "platform/foundation/Url.h"
#include "platform/media/AssetWriterInput.h"
#include "platform/media/PixelBufferAdaptor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <fstream>
#include <future>
#include <sys/resource.h>
#include <thread>

namespace marvolen::media::testing {
namespace {

constexpr auto pollInterval = std::chrono::milliseconds(2);
// Long enough for any step of the writer's thread on a loaded machine; only a hang takes this long.
constexpr auto patience = std::chrono::seconds(30);

// A writer with one input and an adaptor, as the encoder sets them up.
struct WriterSetup {
    explicit WriterSetup(const std::string& path, int width = 64, int height = 48, FileType type = FileType::MPEG4) {
        auto created = AssetWriter::create(foundation::Url::fileURLWithPath(path), type);
        EXPECT_TRUE(created.ok());
        writer = created.value();
        input = AssetWriterInput::create(MediaType::Video, VideoOutputSettings{"avc1", width, height});
        writer->addInput(input);
        adaptor = PixelBufferAdaptor::create(input, PixelBufferAttributes{pixelFormat32BGRA, width, height});
    }
    std::shared_ptr<AssetWriter> writer;
    std::shared_ptr<AssetWriterInput> input;
    std::shared_ptr<PixelBufferAdaptor> adaptor;
};

int threadCount() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Threads:", 0) == 0)
            return std::stoi(line.substr(8));
    }
    return -1;
}

// The thread count to come back to. A sanitizer's runtime starts a helper thread of its own along with the
// first thread of the process, so one thread is started and joined first to have it counted.
int baselineThreadCount() {
    std::thread([] {}).join();
    return threadCount();
}

// Waits until the process is back to `count` threads (exited threads may take a moment to be reaped).
bool threadCountReturnsTo(int count) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (threadCount() != count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(pollInterval);
    }
    return true;
}

void finishAndWait(AssetWriter& writer) {
    std::promise<void> done;
    writer.finishWriting([&] { done.set_value(); });
    ASSERT_EQ(done.get_future().wait_for(patience), std::future_status::ready);
}

// Test the rules for adding inputs, and that the adaptor's pool appears only once writing has started.
TEST(AssetWriterLife, InputsAndThePoolsAppearance) {
    TempDir folder;
    WriterSetup s(folder.file("a.mp4"));
    auto second = AssetWriterInput::create(MediaType::Video, VideoOutputSettings{"avc1", 64, 48});
    EXPECT_FALSE(s.writer->canAddInput(*second)) << "the writer already has its video input";
    s.writer->addInput(second); // ignored
    auto other = AssetWriter::create(foundation::Url::fileURLWithPath(folder.file("b.mp4")), FileType::MPEG4).value();
    EXPECT_FALSE(other->canAddInput(*s.input)) << "an input belongs to one writer";
    EXPECT_TRUE(other->canAddInput(*second));

    EXPECT_EQ(s.writer->status(), 0);
    EXPECT_FALSE(s.adaptor->pixelBufferPool());
    EXPECT_FALSE(s.input->isReadyForMoreMediaData());
    ASSERT_TRUE(s.writer->startWriting());
    EXPECT_EQ(s.writer->status(), 1);
    EXPECT_FALSE(s.writer->startWriting()) << "writing starts once";
    EXPECT_FALSE(other->canAddInput(*second) && s.writer->canAddInput(*second));
    s.writer->startSession(timeZero);
    auto pool = s.adaptor->pixelBufferPool();
    ASSERT_TRUE(pool);
    EXPECT_EQ(s.adaptor->pixelBufferPool(), pool) << "the same pool every time";
    EXPECT_EQ(pool->attributes().width, 64);
    EXPECT_TRUE(s.input->isReadyForMoreMediaData());
    EXPECT_FALSE(second->isReadyForMoreMediaData()) << "the refused input was not attached";
    finishAndWait(*s.writer);
    EXPECT_EQ(s.writer->status(), 2);
}

// Test the textual forms used in log lines.
TEST(AssetWriterLife, Descriptions) {
    const VideoOutputSettings settings{"avc1", 1920, 1080};
    EXPECT_EQ(settings.description(), "{codec = avc1; width = 1920; height = 1080}");
    TempDir folder;
    WriterSetup s(folder.file("a.mp4"), 1920, 1080);
    const PixelBufferAttributes attributes{pixelFormat32BGRA, 1920, 1080};
    EXPECT_EQ(s.adaptor->description(),
              "PixelBufferAdaptor {input = video {codec = avc1; width = 1920; height = 1080}; "
              "sourcePixelBufferAttributes = " +
                  attributes.description() + "}");
}

// Test that the finish handler runs once, on a thread of the writer's, after the file is in place, and
// that no thread of the writer's is left once it has finished.
TEST(AssetWriterLife, FinishHandlerRunsOnceOnTheWritersThreadAfterTheFileIsInPlace) {
    TempDir folder;
    const int threadsBefore = baselineThreadCount();
    const std::string path = folder.file("a.mov");
    WriterSetup s(path, 64, 48, FileType::QuickTimeMovie);
    ASSERT_TRUE(s.writer->startWriting());
    s.writer->startSession(timeZero);
    auto buffer = s.adaptor->pixelBufferPool()->createPixelBuffer();
    fillBuffer(*buffer, solidFrame(64, 48, 10, 20, 30));
    ASSERT_TRUE(s.adaptor->appendPixelBuffer(std::move(buffer), timeZero));
    s.input->markAsFinished();
    EXPECT_FALSE(s.input->isReadyForMoreMediaData());

    std::atomic<int> calls = 0;
    std::promise<std::tuple<std::thread::id, int, bool>> seen;
    s.writer->finishWriting([&] {
        if (calls++ == 0) {
            std::ifstream file(path);
            seen.set_value(std::make_tuple(std::this_thread::get_id(), s.writer->status(), file.good()));
        }
    });
    auto future = seen.get_future();
    ASSERT_EQ(future.wait_for(patience), std::future_status::ready);
    const auto [thread, status, fileInPlace] = future.get();
    EXPECT_NE(thread, std::this_thread::get_id());
    EXPECT_EQ(status, 2);
    EXPECT_TRUE(fileInPlace);
    EXPECT_TRUE(threadCountReturnsTo(threadsBefore)) << "threads left while the finished writer is still held";
    s.writer.reset();
    EXPECT_EQ(calls, 1);
}

// A buffer that holds the writer's thread when it starts reading it, until the test lets it go.
class GatedBuffer final : public PixelBuffer {
public:
    explicit GatedBuffer(PixelBufferRef inner) : inner_(std::move(inner)) {}
    std::int64_t width() const override { return inner_->width(); }
    std::int64_t height() const override { return inner_->height(); }
    std::uint32_t pixelFormatType() const override { return inner_->pixelFormatType(); }
    std::size_t bytesPerRow() const override { return inner_->bytesPerRow(); }
    std::uint8_t* baseAddress() override { return inner_->baseAddress(); }
    void unlockBaseAddress(LockFlags flags) override { inner_->unlockBaseAddress(flags); }
    void lockBaseAddress(LockFlags flags) override {
        if (flags == LockFlags::ReadOnly) { // the writer's read
            std::unique_lock lock(mutex_);
            entered_ = true;
            changed_.notify_all();
            changed_.wait(lock, [&] { return open_; });
        }
        inner_->lockBaseAddress(flags);
    }
    bool waitUntilEntered() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, patience, [&] { return entered_; });
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    PixelBufferRef inner_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool open_ = false;
};

// Test that the input is not ready while the queue is full, and ready again once the writer drains it.
TEST(AssetWriterLife, BackPressureWhileTheQueueIsFull) {
    TempDir folder;
    WriterSetup s(folder.file("a.mp4"));
    ASSERT_TRUE(s.writer->startWriting());
    s.writer->startSession(timeZero);
    auto pool = s.adaptor->pixelBufferPool();
    auto gate = std::make_shared<GatedBuffer>(pool->createPixelBuffer());
    struct Opener { // lets the writer's thread go even when an assertion ends the test early
        std::shared_ptr<GatedBuffer> gate;
        ~Opener() { gate->open(); }
    } opener{gate};

    ASSERT_TRUE(s.adaptor->appendPixelBuffer(gate, timeMake(0, 30)));
    ASSERT_TRUE(gate->waitUntilEntered()); // the writer's thread holds frame 0 now
    int k = 1;
    while (s.input->isReadyForMoreMediaData()) {
        ASSERT_TRUE(s.adaptor->appendPixelBuffer(pool->createPixelBuffer(), timeMake(k++, 30)));
        ASSERT_LT(k, 100) << "the queue never fills";
    }
    EXPECT_LE(k - 1, 4) << "a small queue";
    EXPECT_EQ(s.writer->status(), 1);
    EXPECT_FALSE(s.input->isReadyForMoreMediaData());

    gate->open();
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!s.input->isReadyForMoreMediaData() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(pollInterval);
    }
    EXPECT_TRUE(s.input->isReadyForMoreMediaData());
    s.input->markAsFinished();
    finishAndWait(*s.writer);
    EXPECT_EQ(s.writer->status(), 2);
    EXPECT_EQ(probeVideo(folder.file("a.mp4")).frames.size(), static_cast<std::size_t>(k));
}

// Test that a later frame in another timescale is rescaled into the first frame's time base.
TEST(AssetWriterLife, LaterTimescalesAreRescaled) {
    TempDir folder;
    const std::string path = folder.file("a.mp4");
    const std::vector<Frame> frames(3, solidFrame(32, 32, 1, 2, 3));
    const WriteOutcome outcome =
        writeFramesAt(path, FileType::MPEG4, 32, 32, frames, {timeMake(0, 30), timeMake(2, 60), timeMake(400, 6000)});
    ASSERT_EQ(outcome.status, 2);
    const VideoInfo video = probeVideo(path);
    ASSERT_EQ(video.frames.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        const DecodedFrame& frame = video.frames[static_cast<std::size_t>(k)];
        EXPECT_EQ(frame.pts * frame.timeBaseNum * 30, std::int64_t{k} * frame.timeBaseDen) << k;
    }
}

// Test that a file being written shows in no listing, and that dropping the writer in the middle of
// writing leaves no output, no file and no thread (its own, the encoder's or the converter's) behind.
TEST(AssetWriterLife, DroppedWhileWritingLeavesNothingBehind) {
    TempDir folder;
    const int threadsBefore = baselineThreadCount();
    {
        WriterSetup s(folder.file("a.mp4"));
        ASSERT_TRUE(s.writer->startWriting());
        s.writer->startSession(timeZero);
        for (int k = 0; k < 5; ++k) {
            while (!s.input->isReadyForMoreMediaData())
                std::this_thread::sleep_for(pollInterval);
            ASSERT_TRUE(
                s.adaptor->appendPixelBuffer(s.adaptor->pixelBufferPool()->createPixelBuffer(), timeMake(k, 30)));
        }
        EXPECT_TRUE(folder.entries().empty()) << "the unnamed file while writing";
        auto input = s.input;
        s.writer.reset();
        EXPECT_FALSE(input->isReadyForMoreMediaData());
        EXPECT_FALSE(s.adaptor->appendPixelBuffer(s.adaptor->pixelBufferPool()->createPixelBuffer(), timeMake(9, 30)));
    }
    EXPECT_TRUE(folder.entries().empty());
    EXPECT_TRUE(threadCountReturnsTo(threadsBefore)) << threadCount() << " threads, " << threadsBefore << " before";
}

// Test that the process's stop fails a writer in the middle of writing with Cancelled at once, leaving
// no file once its handler has run, and refuses a writer started after it until the stop is cleared.
TEST(AssetWriterLife, AStopCancelsRunningWritersAndRefusesNewOnes) {
    TempDir folder;
    WriterSetup running(folder.file("a.mp4"));
    ASSERT_TRUE(running.writer->startWriting());
    running.writer->startSession(timeZero);
    for (int k = 0; k < 3; ++k) {
        while (!running.input->isReadyForMoreMediaData())
            std::this_thread::sleep_for(pollInterval);
        ASSERT_TRUE(running.adaptor->appendPixelBuffer(running.adaptor->pixelBufferPool()->createPixelBuffer(),
                                                       timeMake(k, 30)));
    }
    WriterSetup late(folder.file("b.mp4"));
    foundation::requestStop();
    EXPECT_FALSE(running.input->isReadyForMoreMediaData());
    EXPECT_EQ(running.writer->status(), static_cast<int>(WriterStatus::Failed));
    ASSERT_TRUE(running.writer->error());
    EXPECT_EQ(running.writer->error()->code(), static_cast<int>(WriterErrorCode::Cancelled));
    EXPECT_EQ(running.writer->error()->localizedDescription(), "Writing was cancelled: the process is stopping.");
    finishAndWait(*running.writer);
    EXPECT_TRUE(folder.entries().empty());

    EXPECT_FALSE(late.writer->startWriting());
    ASSERT_TRUE(late.writer->error());
    EXPECT_EQ(late.writer->error()->code(), static_cast<int>(WriterErrorCode::Cancelled));
    WriterSetup afterwards(folder.file("c.mp4"));
    EXPECT_FALSE(afterwards.writer->startWriting());

    foundation::clearStopRequest();
    WriterSetup again(folder.file("d.mp4"));
    EXPECT_TRUE(again.writer->startWriting());
    EXPECT_TRUE(folder.entries().empty());
}

// Test that the last reference to the writer may be dropped inside its own finish handler.
TEST(AssetWriterLife, WriterDroppedInsideItsFinishHandler) {
    TempDir folder;
    const int threadsBefore = baselineThreadCount();
    std::promise<int> status;
    {
        WriterSetup s(folder.file("a.mp4"));
        ASSERT_TRUE(s.writer->startWriting());
        s.writer->startSession(timeZero);
        s.input->markAsFinished();
        AssetWriter& writer = *s.writer;
        writer.finishWriting([&status, held = std::move(s.writer)]() mutable {
            status.set_value(held->status());
            held.reset();
        });
    }
    auto future = status.get_future();
    ASSERT_EQ(future.wait_for(patience), std::future_status::ready);
    EXPECT_EQ(future.get(), 2);
    EXPECT_TRUE(threadCountReturnsTo(threadsBefore));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"a.mp4"});
}

// Test that dropping the writer right after asking it to finish completes the file first: the handler
// has run, once and on a thread of the writer's, by the time the last reference is gone.
TEST(AssetWriterLife, DroppedWhileFinishingCompletesTheFileFirst) {
    TempDir folder;
    const std::string path = folder.file("a.mp4");
    std::atomic<int> calls = 0;
    std::thread::id handlerThread;
    {
        WriterSetup s(path);
        ASSERT_TRUE(s.writer->startWriting());
        s.writer->startSession(timeZero);
        for (int k = 0; k < 3; ++k) {
            while (!s.input->isReadyForMoreMediaData())
                std::this_thread::sleep_for(pollInterval);
            auto buffer = s.adaptor->pixelBufferPool()->createPixelBuffer();
            fillBuffer(*buffer, patternFrame(64, 48, k));
            ASSERT_TRUE(s.adaptor->appendPixelBuffer(std::move(buffer), timeMake(k, 30)));
        }
        s.input->markAsFinished();
        s.writer->finishWriting([&] {
            handlerThread = std::this_thread::get_id();
            ++calls;
        });
        s.writer.reset();
        EXPECT_EQ(calls, 1) << "the handler ran before the writer was gone";
    }
    EXPECT_NE(handlerThread, std::this_thread::get_id());
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"a.mp4"});
    EXPECT_EQ(probeVideo(path).frames.size(), 3u);
}

// Test that a finish asked for again once the first handler has run still gets its handler called once,
// on a thread of the writer's, with the writer's end unchanged and no thread left behind.
TEST(AssetWriterLife, AFinishAskedForAgainRunsItsHandlerToo) {
    TempDir folder;
    const int threadsBefore = baselineThreadCount();
    WriterSetup s(folder.file("a.mp4"));
    ASSERT_TRUE(s.writer->startWriting());
    s.writer->startSession(timeZero);
    finishAndWait(*s.writer);
    ASSERT_EQ(s.writer->status(), 2);
    for (int round = 0; round < 2; ++round) {
        std::promise<std::thread::id> called;
        std::atomic<int> calls = 0;
        s.writer->finishWriting([&] {
            if (calls++ == 0)
                called.set_value(std::this_thread::get_id());
        });
        auto future = called.get_future();
        ASSERT_EQ(future.wait_for(patience), std::future_status::ready) << round;
        EXPECT_NE(future.get(), std::this_thread::get_id()) << round;
        EXPECT_TRUE(threadCountReturnsTo(threadsBefore)) << round;
        EXPECT_EQ(calls, 1) << round;
    }
    EXPECT_EQ(s.writer->status(), 2);
    s.writer.reset();
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"a.mp4"});
}

// Test that a write error on the writer's thread (the file size limit standing in for a full disk)
// turns the next readiness check false with status Failed, and leaves no file behind.
TEST(AssetWriterLife, WriteFailureOnTheWritersThreadStopsTheCaller) {
    TempDir folder;
    const std::string path = folder.file("a.mp4");
    constexpr rlim_t fileSizeLimit = 64 * 1024;
    constexpr int frameWidth = 320;
    constexpr int frameHeight = 240;
    constexpr int maxFrames = 400; // noise this size passes the limit long before
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = fileSizeLimit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

    WriterSetup s(path, frameWidth, frameHeight);
    ASSERT_TRUE(s.writer->startWriting());
    s.writer->startSession(timeZero);
    const Frame noise = noiseFrame(frameWidth, frameHeight, 1);
    int k = 0;
    bool sawFailure = false;
    for (; k < maxFrames && !sawFailure; ++k) {
        auto buffer = s.adaptor->pixelBufferPool()->createPixelBuffer();
        fillBuffer(*buffer, noiseFrame(frameWidth, frameHeight, static_cast<unsigned>(k)));
        while (!s.input->isReadyForMoreMediaData()) {
            if (s.writer->status() == 3) {
                sawFailure = true;
                break;
            }
            std::this_thread::sleep_for(pollInterval);
        }
        if (!sawFailure) {
            s.adaptor->appendPixelBuffer(std::move(buffer), timeMake(k, 30));
        }
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(sawFailure) << "the failure was not seen while appending";
    ASSERT_EQ(s.writer->status(), 3);
    EXPECT_FALSE(s.input->isReadyForMoreMediaData());
    ASSERT_TRUE(s.writer->error());
    EXPECT_EQ(s.writer->error()->domain(), writerErrorDomain);
    EXPECT_EQ(s.writer->error()->code(), static_cast<int>(WriterErrorCode::WriteFailed));
    EXPECT_NE(s.writer->error()->localizedDescription().find("“a.mp4”"), std::string::npos);
    EXPECT_NE(s.writer->error()->localizedDescription().find("File too large"), std::string::npos)
        << s.writer->error()->localizedDescription();
    // The muxer's code is kept beside the message: the file system's EFBIG as FFmpeg passes it on.
    EXPECT_EQ(s.writer->error()->cause(),
              (foundation::Error::Cause{foundation::Error::Cause::Library::FFmpeg, -EFBIG}));
    finishAndWait(*s.writer);
    EXPECT_EQ(s.writer->status(), 3);
    s.writer.reset();
    EXPECT_TRUE(folder.entries().empty());
}

} // namespace
} // namespace marvolen::media::testing
