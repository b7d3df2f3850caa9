// The read-ahead of frames: order, null at the turn of a frame that does not load, memory bounded in
// decoded bytes per job and per process whatever the frame size, progress when the load executor is
// busy, and a clean stop.

#include "modules/image-sequence-encoder/FramePrefetcher.h"

#include "tests/support/PngFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <thread>

namespace marvolen::encoder {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t bytesPerPixel = 4;

// Peak-tracking count of the bytes a stub's frames hold from the moment their load starts (a decoder
// sets aside the pixels first) until the last reference to the image goes.
class LiveBytes {
public:
    void add(std::size_t bytes) {
        const std::size_t now = live_.fetch_add(bytes) + bytes;
        std::size_t peak = peak_.load();
        while (now > peak && !peak_.compare_exchange_weak(peak, now)) {
        }
    }
    void remove(std::size_t bytes) { live_.fetch_sub(bytes); }
    std::size_t live() const { return live_.load(); }
    std::size_t peak() const { return peak_.load(); }

private:
    std::atomic<std::size_t> live_{0};
    std::atomic<std::size_t> peak_{0};
};

// Frames named by their index, side x side pixels each, every pixel holding the index; the listed ones
// do not load. Each load takes a little while, so that loads overlap and read-ahead shows.
struct StubFrames {
    std::uint32_t side = 8;
    std::set<std::size_t> failing;
    std::chrono::microseconds loadTime = 500us;
    std::vector<LiveBytes*> counters; // the job's own and the process's
    std::atomic<int> loadsStarted{0};
    std::atomic<int> loadsRunning{0};

    std::size_t frameBytes() const { return std::size_t{side} * side * bytesPerPixel; }

    FrameSource source() {
        return {[this](const std::string&) -> std::optional<std::size_t> { return frameBytes(); },
                [this](const std::string& path) { return load(std::stoul(path)); }};
    }

    std::shared_ptr<graphics::Image> load(std::size_t index) {
        ++loadsStarted;
        ++loadsRunning;
        for (LiveBytes* c : counters) c->add(frameBytes());
        std::this_thread::sleep_for(loadTime);
        std::shared_ptr<graphics::Image> image;
        if (!failing.contains(index)) {
            const std::vector<std::uint8_t> pixels(frameBytes(), static_cast<std::uint8_t>(index));
            auto bitmap = std::make_shared<const graphics::ImageBitmap>(side, side, pixels, true);
            image = std::shared_ptr<graphics::Image>(new graphics::Image(bitmap), [this](graphics::Image* i) {
                delete i;
                for (LiveBytes* c : counters) c->remove(frameBytes());
            });
        } else {
            for (LiveBytes* c : counters) c->remove(frameBytes());
        }
        --loadsRunning;
        return image;
    }
};

std::vector<std::string> indexPaths(std::size_t count) {
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < count; ++i) paths.push_back(std::to_string(i));
    return paths;
}

// Takes every frame in order, checks each is its own (or null where it does not load), and holds it a
// moment as drawing would.
void takeAll(FramePrefetcher& prefetcher, const StubFrames& frames, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        const std::shared_ptr<graphics::Image> image = prefetcher.take(k);
        if (frames.failing.contains(k)) {
            EXPECT_EQ(image, nullptr) << k;
            continue;
        }
        ASSERT_NE(image, nullptr) << k;
        ASSERT_NE(image->bitmap(), nullptr) << k;
        EXPECT_EQ(image->bitmap()->data()[0], static_cast<std::uint8_t>(k)) << k;
        std::this_thread::sleep_for(200us);
    }
}

struct BudgetCase {
    const char* name;
    std::uint32_t side;     // frame side in pixels: side * side * 4 bytes a frame
    std::size_t framesAhead;
    std::size_t jobBytes;
    std::size_t processBytes;
    int jobs;               // sequences taken at once, sharing the process's budget
    std::size_t mostFramesAtOnce; // what the limits allow, in frames, across all jobs
};

// Test that what the frames of one job and of all jobs hold never exceeds the limits, counted in
// decoded bytes, whatever the frame size: small frames limited by the count ahead and by the job's bytes,
// frames larger than a job's budget (the one taken and the one after it), larger than the process's
// whole budget (one at a time), and several jobs over one process budget.
TEST(FramePrefetcher, HeldBytesStayWithinTheBudgets) {
    const std::size_t kib = 1024;
    const BudgetCase cases[] = {
        {"count ahead limits small frames", 8, 2, 1024 * kib, 1024 * kib, 1, 3},
        {"job bytes limit", 16, 8, 3 * 1024, 1024 * kib, 1, 3},
        {"job bytes beyond the next frame", 16, 8, 1024, 1024 * kib, 1, 2},
        {"frame larger than the job's budget", 64, 4, 8 * kib, 1024 * kib, 1, 2},
        {"frame larger than the process's budget", 64, 4, 1024 * kib, 8 * kib, 1, 1},
        {"jobs share the process's budget", 16, 4, 1024 * kib, 3 * 1024, 4, 3},
        {"large frames across jobs", 64, 4, 1024 * kib, 20 * kib, 4, 1},
    };
    for (const BudgetCase& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr std::size_t frameCount = 24;
        ByteBudget process(c.processBytes);
        LiveBytes processLive;
        concurrency::ThreadPool executor(4);
        std::vector<std::unique_ptr<StubFrames>> stubs;
        std::vector<std::unique_ptr<LiveBytes>> jobLive;
        for (int j = 0; j < c.jobs; ++j) {
            jobLive.push_back(std::make_unique<LiveBytes>());
            stubs.push_back(std::make_unique<StubFrames>());
            stubs.back()->side = c.side;
            stubs.back()->counters = {jobLive.back().get(), &processLive};
        }
        std::vector<std::thread> jobs;
        for (int j = 0; j < c.jobs; ++j) {
            jobs.emplace_back([&, j] {
                FramePrefetcher prefetcher(indexPaths(frameCount), stubs[j]->source(), {c.framesAhead, c.jobBytes},
                                           process, executor);
                takeAll(prefetcher, *stubs[j], frameCount);
            });
        }
        for (std::thread& t : jobs) t.join();

        const std::size_t frameBytes = stubs[0]->frameBytes();
        const std::size_t jobLimit = std::min(std::max(2 * frameBytes, c.jobBytes), (c.framesAhead + 1) * frameBytes);
        for (const auto& live : jobLive) EXPECT_LE(live->peak(), jobLimit);
        EXPECT_LE(processLive.peak(), std::max(frameBytes, c.processBytes));
        EXPECT_LE(processLive.peak(), c.mostFramesAtOnce * frameBytes);
        EXPECT_LE(process.peakReserved(), std::max(frameBytes, c.processBytes));
        // Everything is given back.
        EXPECT_EQ(processLive.live(), 0u);
        EXPECT_EQ(process.reserved(), 0u);
    }
}

// Test that a frame that does not load comes out as null at its turn, its bytes given back, and the
// frames after it still come out.
TEST(FramePrefetcher, AFrameThatDoesNotLoadIsNullAtItsTurn) {
    ByteBudget process(1 << 20);
    concurrency::ThreadPool executor(2);
    StubFrames frames;
    frames.failing = {0, 3, 7};
    {
        FramePrefetcher prefetcher(indexPaths(9), frames.source(), {4, 1 << 20}, process, executor);
        takeAll(prefetcher, frames, 9);
    }
    EXPECT_EQ(frames.loadsStarted, 9);
    EXPECT_EQ(process.reserved(), 0u);
}

// Test that a job whose loads sit queued behind work that never ends on every executor thread still
// gets every frame: it loads them itself rather than wait for a load that has not started. Stopping
// withdraws the queued loads, which then never run.
TEST(FramePrefetcher, ProgressesWhenTheExecutorIsBusy) {
    ByteBudget process(1 << 20);
    concurrency::ThreadPool executor(1);
    std::promise<void> unblock;
    executor.post([done = unblock.get_future().share()] { done.wait(); });
    StubFrames frames;
    {
        FramePrefetcher prefetcher(indexPaths(12), frames.source(), {4, 1 << 20}, process, executor);
        takeAll(prefetcher, frames, 10); // frames 10 and 11 stay queued
    }
    EXPECT_EQ(frames.loadsStarted, 10);
    EXPECT_EQ(process.reserved(), 0u);
    unblock.set_value();
    // Let the executor run what was queued: the withdrawn loads do nothing.
    std::promise<void> drained;
    executor.post([&] { drained.set_value(); });
    drained.get_future().wait();
    EXPECT_EQ(frames.loadsStarted, 10);
}

// Test that stopping in the middle of a sequence waits for the loads that are running, so none touches
// the job after it has gone, and gives every byte back.
TEST(FramePrefetcher, StoppingWaitsForRunningLoads) {
    ByteBudget process(1 << 20);
    concurrency::ThreadPool executor(4);
    StubFrames frames;
    frames.loadTime = 20ms;
    {
        FramePrefetcher prefetcher(indexPaths(20), frames.source(), {4, 1 << 20}, process, executor);
        ASSERT_NE(prefetcher.take(0), nullptr);
        // Frames 1 to 4 are loading on the executor now.
    }
    EXPECT_EQ(frames.loadsRunning, 0);
    const int started = frames.loadsStarted;
    EXPECT_EQ(process.reserved(), 0u);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(frames.loadsStarted, started);
}

// Test with real PNG files larger than the job's budget that the loads go two frames at a time (the one
// taken and the one after it) and budget each frame by its decoded size, and that small frames read
// ahead up to the job's bytes.
TEST(FramePrefetcher, BudgetsRealFilesByTheirDecodedSize) {
    struct FileCase {
        std::uint32_t side;
        std::size_t jobBytes;
        std::size_t peakBytes;
    };
    const FileCase cases[] = {
        {1024, 1u << 20, 2 * 1024u * 1024 * bytesPerPixel}, // 4 MiB frames over a 1 MiB job budget: two
        {128, 256u << 10, 4 * 128u * 128 * bytesPerPixel}, // 64 KiB frames: four fit
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.side);
        testing::TempDir dir;
        std::vector<std::string> paths;
        for (int i = 0; i < 4; ++i) {
            paths.push_back(dir.file("f" + std::to_string(i) + ".png"));
            testing::writePng(paths.back(), testing::patternFrame(c.side, c.side, i), true);
        }
        ByteBudget process(64u << 20);
        concurrency::ThreadPool executor(4);
        {
            FramePrefetcher prefetcher(paths, FrameSource::files(), {8, c.jobBytes}, process, executor);
            for (std::size_t k = 0; k < paths.size(); ++k) {
                const std::shared_ptr<graphics::Image> image = prefetcher.take(k);
                ASSERT_NE(image, nullptr);
                EXPECT_EQ(image->bitmap()->width(), c.side);
                const testing::RgbaImage expected = testing::patternFrame(c.side, c.side, static_cast<int>(k));
                const std::uint8_t* bgra = image->bitmap()->data();
                EXPECT_EQ(bgra[2], expected.pixels[0]); // red of the first pixel
            }
        }
        EXPECT_EQ(process.peakReserved(), c.peakBytes);
        EXPECT_EQ(process.reserved(), 0u);
    }
}

} // namespace
} // namespace marvolen::encoder
