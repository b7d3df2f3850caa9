// Every way the writer refuses or fails: the status, the error value, the message, and that nothing is
// left on disk afterwards.

#include "MediaTestSupport.h"

#include "platform/foundation/Url.h"
#include "platform/media/AssetWriterInput.h"
#include "platform/media/PixelBufferAdaptor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace marvolen::media::testing {
namespace {

// Upper bound on the wait for a finish handler, so a handler that never comes fails the test
// instead of hanging it.
constexpr auto patience = std::chrono::seconds(30);

// Checks an error against the writer's domain, the numeric code and a fragment of its localized
// description; on a mismatch the whole description is printed.
void expectError(const std::optional<foundation::Error>& error, WriterErrorCode code, const std::string& messagePart) {
    // ASSERT returns from this helper only, so the calling test goes on after a missing error.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), writerErrorDomain);
    EXPECT_EQ(error->code(), static_cast<int>(code));
    EXPECT_NE(error->localizedDescription().find(messagePart), std::string::npos) << error->localizedDescription();
}

// Finishes a failed writer: the handler must come at once, on another thread, and exactly once.
void expectFinishOfFailedWriter(std::shared_ptr<AssetWriter> writer) {
    // The promise carries the handler's thread id back; only the first call sets it, because a
    // second set_value on a std::promise throws std::future_error.
    std::promise<std::thread::id> called;
    int calls = 0;
    // Every call is counted, duplicates included, so the check after reset can see them.
    writer->finishWriting([&] {
        if (++calls == 1)
            called.set_value(std::this_thread::get_id());
    });
    auto future = called.get_future();
    ASSERT_EQ(future.wait_for(patience), std::future_status::ready);
    // A handler run inline on the calling thread would report this thread's id and fail here.
    EXPECT_NE(future.get(), std::this_thread::get_id());
    // 3 is the status a failed writer holds, the same value writeFramesAt stops on.
    EXPECT_EQ(writer->status(), 3);
    // Drops this reference before counting; when the caller moved its writer in this is the last
    // owner, while a copied-in writer stays alive with the caller.
    writer.reset();
    EXPECT_EQ(calls, 1);
}

// Test that create refuses URLs that are not file URLs and paths where something exists already.
TEST(AssetWriterErrors, CreateRefusesTheURL) {
    TempDir folder;
    // A regular file, a folder and a named pipe each take a path that create must refuse.
    std::ofstream(folder.file("taken.mp4")) << "x";
    std::filesystem::create_directory(folder.file("clips"));
    ASSERT_EQ(mkfifo(folder.file("pipe.mp4").c_str(), 0600), 0);
    const struct {
        foundation::Url url;
        WriterErrorCode code;
        std::string messagePart;
    } cases[] = {
        {*foundation::Url::parse("https://example.com/a.mp4"), WriterErrorCode::NotFileUrl, "file URL"},
        {foundation::Url::fileURLWithPath(folder.file("taken.mp4")), WriterErrorCode::OutputExists,
         "“taken.mp4”: it already exists"},
        {foundation::Url::fileURLWithPath(folder.file("clips")), WriterErrorCode::OutputExists,
         "“clips”: it is a folder"},
        {foundation::Url::fileURLWithPath(folder.file("pipe.mp4")), WriterErrorCode::OutputExists,
         "“pipe.mp4”: it is a named pipe"},
    };
    // Each case makes its own create call; a refused create hands back an error instead of a
    // writer.
    for (const auto& c : cases) {
        auto writer = AssetWriter::create(c.url, FileType::MPEG4);
        ASSERT_FALSE(writer.ok()) << c.url.description();
        expectError(writer.error(), c.code, c.messagePart);
    }
    // Still exactly the three entries made above: the refused calls neither created nor removed
    // anything.
    EXPECT_EQ(folder.entries().size(), 3u);
}

// One refused start: the video settings and output path to try, and the code and message fragment
// startWriting must report.
struct StartCase {
    const char* name;
    std::string codec;
    std::int64_t width;
    std::int64_t height;
    const char* outputPath; // relative to the test folder
    WriterErrorCode code;
    const char* messagePart;
};

class StartWritingFails : public ::testing::TestWithParam<StartCase> {};

// Test that startWriting answers false, the writer is failed with the error, its finish handler comes
// at once, and nothing is left on disk.
TEST_P(StartWritingFails, WithStatusErrorAndNoFile) {
    const StartCase c = GetParam();
    TempDir folder;
    // Made in every case so FolderIsAFile has a regular file to put in its path, and checked at
    // the end as the only entry left.
    std::ofstream(folder.file("plain-file")) << "x";
    const std::string path = folder.file(c.outputPath);
    // create accepts every case here, so each problem first shows at startWriting.
    auto writer = AssetWriter::create(foundation::Url::fileURLWithPath(path), FileType::MPEG4).value();
    auto input = AssetWriterInput::create(MediaType::Video, VideoOutputSettings{c.codec, c.width, c.height});
    writer->addInput(input);
    auto adaptor = PixelBufferAdaptor::create(input, PixelBufferAttributes{pixelFormat32BGRA, c.width, c.height});

    EXPECT_FALSE(writer->startWriting());
    EXPECT_EQ(writer->status(), 3);
    expectError(writer->error(), c.code, c.messagePart);
    EXPECT_FALSE(input->isReadyForMoreMediaData());
    // A failed start leaves the adaptor with no pixel buffer pool, so no frame can be made for it.
    EXPECT_FALSE(adaptor->pixelBufferPool());
    // Moved in so the helper's reset drops the last reference before it counts handler calls.
    expectFinishOfFailedWriter(std::move(writer));
    // Only the file made above remains: the failed start left no output behind.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"plain-file"});
}

// The size cases sit just past what LimitSizesAreAccepted passes: a side of 16386 against 16384,
// and 8192x4368, which is 512x273 = 139776 blocks of 16x16 pixels, against 8192x4352, which is
// 512x272 = 139264.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartWritingFails,
    ::testing::Values(
        StartCase{"ZeroWidth", "avc1", 0, 1080, "a.mp4", WriterErrorCode::InvalidFrameSize, "at least 1 pixel"},
        StartCase{"ZeroHeight", "avc1", 1920, 0, "a.mp4", WriterErrorCode::InvalidFrameSize, "at least 1 pixel"},
        StartCase{"Negative", "avc1", -2, 2, "a.mp4", WriterErrorCode::InvalidFrameSize, "Invalid frame size -2x2"},
        StartCase{"OddWidth", "avc1", 1921, 1080, "a.mp4", WriterErrorCode::InvalidFrameSize, "even width"},
        StartCase{"OddHeight", "avc1", 1920, 1081, "a.mp4", WriterErrorCode::InvalidFrameSize, "even height"},
        StartCase{"OneByOne", "avc1", 1, 1, "a.mp4", WriterErrorCode::InvalidFrameSize, "4:2:0"},
        StartCase{"SideTooLong", "avc1", 16386, 16, "a.mp4", WriterErrorCode::InvalidFrameSize, "level 6.2"},
        StartCase{"TooManyMacroblocks", "avc1", 8192, 4368, "a.mp4", WriterErrorCode::InvalidFrameSize, "139264"},
        StartCase{"Codec", "hvc1", 64, 64, "a.mp4", WriterErrorCode::InvalidSettings, "only H.264"},
        StartCase{"MissingFolder", "avc1", 64, 64, "missing/a.mp4", WriterErrorCode::CannotCreateFile,
                  "Cannot create the file “a.mp4” in the folder “missing”: the folder doesn't exist"},
        StartCase{"FolderIsAFile", "avc1", 64, 64, "plain-file/a.mp4", WriterErrorCode::CannotCreateFile,
                  "Not a directory"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Test that the largest frames H.264 allows are accepted (the file is only created: no frame is encoded).
TEST(AssetWriterErrors, LimitSizesAreAccepted) {
    // The largest area, then each side at its longest with the other at 2, each in a folder of its
    // own.
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{8192, 4352}, {16384, 2}, {2, 16384}}) {
        TempDir folder;
        auto writer =
            AssetWriter::create(foundation::Url::fileURLWithPath(folder.file("a.mp4")), FileType::MPEG4).value();
        writer->addInput(AssetWriterInput::create(MediaType::Video, VideoOutputSettings{"avc1", width, height}));
        // Only startWriting is checked; no session is opened and no frame appended.
        EXPECT_TRUE(writer->startWriting()) << width << "x" << height;
    }
}

// Test that a folder the writer may not write into fails with the reason (root may write anywhere).
TEST(AssetWriterErrors, ReadOnlyFolder) {
    // Permission bits do not stop root, so the refusal cannot happen and the test is skipped.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    TempDir folder;
    const std::string locked = folder.file("locked");
    std::filesystem::create_directory(locked);
    // 0555 keeps read and search but removes write, so creating a.mp4 inside fails.
    chmod(locked.c_str(), 0555);
    auto writer = AssetWriter::create(foundation::Url::fileURLWithPath(locked + "/a.mp4"), FileType::MPEG4).value();
    writer->addInput(AssetWriterInput::create(MediaType::Video, VideoOutputSettings{"avc1", 64, 64}));
    EXPECT_FALSE(writer->startWriting());
    expectError(writer->error(), WriterErrorCode::CannotCreateFile, "Permission denied");
}

// Test the writer's refusals outside the frame: no input, finishing before starting.
TEST(AssetWriterErrors, NoInputAndFinishBeforeStart) {
    TempDir folder;
    // No input is added, so startWriting has no video to write.
    auto bare = AssetWriter::create(foundation::Url::fileURLWithPath(folder.file("a.mp4")), FileType::MPEG4).value();
    EXPECT_FALSE(bare->startWriting());
    expectError(bare->error(), WriterErrorCode::InvalidSettings, "no video input");
    expectFinishOfFailedWriter(std::move(bare));

    auto unstarted =
        AssetWriter::create(foundation::Url::fileURLWithPath(folder.file("b.mp4")), FileType::MPEG4).value();
    // Passed by copy, not moved, so this test still holds the writer and can read its error after
    // the helper's reset.
    expectFinishOfFailedWriter(unstarted);
    // Finishing a writer that never started is itself what fails it.
    expectError(unstarted->error(), WriterErrorCode::InvalidState, "before it was started");
    // Neither a.mp4 nor b.mp4 was left behind.
    EXPECT_TRUE(folder.entries().empty());
}

struct AppendCase {
    const char* name;
    std::vector<Time> accepted; // appended first, all taken
    Time refused;               // then this one fails the writer
    Time sessionStart;
    WriterErrorCode code;
    const char* messagePart;
};

class AppendFails : public ::testing::TestWithParam<AppendCase> {};

// Test that a frame with a bad time answers false, fails the writer at once, and leaves no file.
TEST_P(AppendFails, AtOnceWithNoFileLeft) {
    const AppendCase c = GetParam();
    TempDir folder;
    auto writer = AssetWriter::create(foundation::Url::fileURLWithPath(folder.file("a.mp4")), FileType::MPEG4).value();
    auto input = AssetWriterInput::create(MediaType::Video, VideoOutputSettings{"avc1", 32, 32});
    writer->addInput(input);
    auto adaptor = PixelBufferAdaptor::create(input, PixelBufferAttributes{pixelFormat32BGRA, 32, 32});
    // The start must succeed so that the failure under test comes from the append alone.
    ASSERT_TRUE(writer->startWriting());
    writer->startSession(c.sessionStart);
    auto pool = adaptor->pixelBufferPool();
    // Frames are appended only while the input reports ready, so each accepted frame first waits
    // for it in 2 ms steps.
    for (const Time time : c.accepted) {
        while (!input->isReadyForMoreMediaData())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(adaptor->appendPixelBuffer(pool->createPixelBuffer(), time));
    }
    // The refused append fails the writer at once: status, readiness and error are checked right
    // after, with no wait.
    EXPECT_FALSE(adaptor->appendPixelBuffer(pool->createPixelBuffer(), c.refused));
    EXPECT_EQ(writer->status(), 3);
    EXPECT_FALSE(input->isReadyForMoreMediaData());
    expectError(writer->error(), c.code, c.messagePart);
    // A valid, later time is refused too, because the writer has already failed.
    EXPECT_FALSE(adaptor->appendPixelBuffer(pool->createPixelBuffer(), timeMake(1000, 1)));
    expectFinishOfFailedWriter(std::move(writer));
    // No file remains, even when accepted frames were appended before the refusal.
    EXPECT_TRUE(folder.entries().empty());
}

// SameTimeOtherTimescale refuses 2/60, equal to the accepted 1/30; IndistinctInTimeBase refuses
// 1/61 s, about 0.016 s, which is less than one 1/30 tick after 0/30; BeforeSession appends 5/30
// to a session opened at 10/30.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppendFails,
    ::testing::Values(AppendCase{"ZeroTimescale",
                                 {},
                                 timeMake(0, 0),
                                 timeZero,
                                 WriterErrorCode::InvalidTime,
                                 "timescale must be positive (a frame rate of zero or below"},
                      AppendCase{"NegativeTimescale",
                                 {timeMake(0, 30)},
                                 timeMake(1, -30),
                                 timeZero,
                                 WriterErrorCode::InvalidTime,
                                 "Invalid presentation time 1/-30"},
                      AppendCase{"SameTime",
                                 {timeMake(0, 30), timeMake(1, 30)},
                                 timeMake(1, 30),
                                 timeZero,
                                 WriterErrorCode::TimeNotIncreasing,
                                 "1/30 (0.03333333333333333 s) does not come after"},
                      AppendCase{"EarlierTime",
                                 {timeMake(0, 30), timeMake(2, 30)},
                                 timeMake(1, 30),
                                 timeZero,
                                 WriterErrorCode::TimeNotIncreasing,
                                 "does not come after the previous frame's 2/30"},
                      AppendCase{"SameTimeOtherTimescale",
                                 {timeMake(1, 30)},
                                 timeMake(2, 60),
                                 timeZero,
                                 WriterErrorCode::TimeNotIncreasing,
                                 "does not come after"},
                      AppendCase{"IndistinctInTimeBase",
                                 {timeMake(0, 30)},
                                 timeMake(1, 61),
                                 timeZero,
                                 WriterErrorCode::TimeNotIncreasing,
                                 "cannot be told apart from the previous frame's in the file's time base 1/30"},
                      AppendCase{"BeforeSession",
                                 {},
                                 timeMake(5, 30),
                                 timeMake(10, 30),
                                 WriterErrorCode::InvalidTime,
                                 "is before the session's start 10/30"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Test that frames the input cannot take fail the writer: a buffer of another size, none at all, and a
// frame before the session has started.
TEST(AssetWriterErrors, FramesTheInputCannotTake) {
    // Each case takes away one thing the input needs: a buffer of its size, a buffer at all, or an
    // opened session.
    const struct {
        const char* name;
        bool startSession;
        bool giveBuffer;
        int bufferWidth;
        WriterErrorCode code;
        const char* messagePart;
    } cases[] = {
        {"wrong size", true, true, 64, WriterErrorCode::InvalidBuffer, "The pixel buffer is 64x32"},
        {"no buffer", true, false, 32, WriterErrorCode::InvalidBuffer, "No pixel buffer"},
        {"no session", false, true, 32, WriterErrorCode::InvalidState, "before the session was started"},
    };
    for (const auto& c : cases) {
        // Names the case in any failure inside this loop.
        SCOPED_TRACE(c.name);
        TempDir folder;
        auto writer =
            AssetWriter::create(foundation::Url::fileURLWithPath(folder.file("a.mp4")), FileType::MPEG4).value();
        auto input = AssetWriterInput::create(MediaType::Video, VideoOutputSettings{"avc1", 32, 32});
        writer->addInput(input);
        auto adaptor = PixelBufferAdaptor::create(input, PixelBufferAttributes{pixelFormat32BGRA, 32, 32});
        ASSERT_TRUE(writer->startWriting());
        if (c.startSession)
            writer->startSession(timeZero);
        // Left empty in the no-buffer case, so a null buffer is appended.
        PixelBufferRef buffer;
        if (c.giveBuffer) {
            // A separate pool of bufferWidth x 32, so the 64-wide case gives a buffer unlike the
            // adaptor's 32x32.
            buffer = makePixelBufferPool(PixelBufferAttributes{pixelFormat32BGRA, c.bufferWidth, 32})
                         .value()
                         ->createPixelBuffer();
        }
        // timeZero is a valid time in every case, so only the buffer or the missing session can
        // cause the refusal.
        EXPECT_FALSE(adaptor->appendPixelBuffer(buffer, timeZero));
        EXPECT_EQ(writer->status(), 3);
        expectError(writer->error(), c.code, c.messagePart);
        expectFinishOfFailedWriter(std::move(writer));
        EXPECT_TRUE(folder.entries().empty());
    }
}

} // namespace
} // namespace marvolen::media::testing
