// Load on "encode" through the module call path: many requests at once, up to far more than the encodes
// the process runs at a time, and many in a row in one process. Every output is decoded; threads and
// memory stay within what the encodes in flight account for, and come back to where they stood after a
// warm-up. The figures are printed (and recorded as test properties) for the record;
// the test asserts no speed.

#include "modules/image-sequence-encoder/EncodeAdmission.h"
#include "modules/image-sequence-encoder/ExpoImageSequenceEncoderModule.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/Log.h"
#include "platform/modules-core/ModuleCall.h"
#include "tests/support/PngFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/VideoProbe.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

namespace marvolen::encoder {
namespace {

namespace fs = std::filesystem;
using modules::Value;
using modules::ValueMap;
using testing::TempDir;

// Small frames, so that the load is in the number of requests and not in the pixels.
constexpr std::uint32_t frameSide = 16;
constexpr int fps = 30;
constexpr int concurrentRequests = 16;
constexpr int sequentialRequests = 200;
// Requests run before the starting level is taken: the first ones set up libraries, queues and caches.
constexpr int warmUpRequests = 5;
// Growth of the resident memory allowed after the load: the allocator keeps some freed memory in its
// arenas (one a thread), which is not a leak. A leak of 64 KiB a request would pass 12 MiB in 200.
constexpr std::size_t rssMarginBytes = 12u << 20;
// How long idle workers may take to end: the queues' idle timeout, with room for a slow machine.
constexpr auto idleDeadline = std::chrono::seconds(20);
constexpr auto pollInterval = std::chrono::milliseconds(20);

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// A sanitizer's allocator holds freed memory in quarantine and shadow memory grows on its own, so resident
// memory says nothing about leaks there (AddressSanitizer's leak check covers them instead).
constexpr bool rssIsMeaningful = false;
#else
constexpr bool rssIsMeaningful = true;
#endif

std::size_t entriesIn(const char* folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
    return count;
}

// The resident set, after the allocator has handed back what it can.
std::size_t residentBytes() {
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

std::size_t peakResidentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) return std::stoull(line.substr(6)) * 1024;
    }
    return 0;
}

// The descriptor the listing itself holds open is not counted.
std::size_t openDescriptors() { return entriesIn("/proc/self/fd") - 1; }
std::size_t threads() { return entriesIn("/proc/self/task"); }

// Waits until the queue's workers have ended and the thread count has come down to at most limit;
// answers the count then (or at the deadline).
std::size_t threadsOnceIdle(std::size_t limit) {
    const auto deadline = std::chrono::steady_clock::now() + idleDeadline;
    dispatch::GlobalQueue& queue = dispatch::globalQueue(dispatch::QoS::UserInitiated);
    while (std::chrono::steady_clock::now() < deadline && (dispatch::workerCount(queue) > 0 || threads() > limit)) {
        std::this_thread::sleep_for(pollInterval);
    }
    return threads();
}

struct Level {
    std::size_t rss;
    std::size_t descriptors;
    std::size_t threads;
};

Level levelOnceIdle(std::size_t threadLimit) {
    const std::size_t t = threadsOnceIdle(threadLimit);
    return {residentBytes(), openDescriptors(), t};
}

double mib(std::size_t bytes) { return static_cast<double>(bytes) / (1u << 20); }

void report(const std::string& what, int requests, double seconds, const Level& before, const Level& after) {
    std::printf("%s: %d requests in %.2f s; peak RSS %.1f MiB; RSS %.1f -> %.1f MiB; descriptors %zu -> %zu; "
                "threads %zu -> %zu\n",
                what.c_str(), requests, seconds, mib(peakResidentBytes()), mib(before.rss), mib(after.rss),
                before.descriptors, after.descriptors, before.threads, after.threads);
    ::testing::Test::RecordProperty("requests", requests);
    ::testing::Test::RecordProperty("wall_ms", static_cast<int>(seconds * 1000));
    ::testing::Test::RecordProperty("peak_rss_kib", static_cast<int>(peakResidentBytes() / 1024));
    ::testing::Test::RecordProperty("rss_before_kib", static_cast<int>(before.rss / 1024));
    ::testing::Test::RecordProperty("rss_after_kib", static_cast<int>(after.rss / 1024));
    ::testing::Test::RecordProperty("descriptors_before", static_cast<int>(before.descriptors));
    ::testing::Test::RecordProperty("descriptors_after", static_cast<int>(after.descriptors));
    ::testing::Test::RecordProperty("threads_before", static_cast<int>(before.threads));
    ::testing::Test::RecordProperty("threads_after", static_cast<int>(after.threads));
}

void expectBackToLevel(const Level& before, const Level& after) {
    EXPECT_EQ(after.descriptors, before.descriptors);
    EXPECT_LE(after.threads, before.threads);
    if (rssIsMeaningful) {
        EXPECT_LE(after.rss, before.rss + rssMarginBytes)
            << "resident memory grew by " << mib(after.rss - before.rss) << " MiB";
    }
}

class EncoderLoad : public ::testing::Test {
  protected:
    void SetUp() override {
        previousSink_ = foundation::setLogSink([this](std::string_view) { lines_.fetch_add(1); });
    }
    void TearDown() override { foundation::setLogSink(std::move(previousSink_)); }

    // A folder of count frames, each a distinct colour: pattern frames firstIndex, firstIndex + 1...
    fs::path framesFolder(const std::string& name, int count, std::uint32_t side = frameSide, int firstIndex = 0) {
        const fs::path folder = dir_ / name;
        fs::create_directories(folder);
        for (int i = 0; i < count; ++i) {
            char file[32];
            std::snprintf(file, sizeof file, "f%02d.png", i);
            testing::writePng(folder / file, testing::patternFrame(side, side, firstIndex + i), true);
        }
        return folder;
    }

    ValueMap request(const fs::path& folder, const fs::path& output, std::uint32_t side = frameSide) const {
        return ValueMap{{"folder", folder.string()},
                        {"fps", double(fps)},
                        {"width", double(side)},
                        {"height", double(side)},
                        {"output", output.string()}};
    }

    // Checks one settled request: resolved with its output, which holds the frames at k/fps.
    static void expectEncoded(const foundation::Result<Value>& result, const fs::path& output, int frames) {
        ASSERT_TRUE(result) << result.error().localizedDescription();
        ASSERT_EQ(*result.value().asString(), output.string());
        const testing::VideoInfo video = testing::probeVideo(output.string());
        ASSERT_EQ(video.frames.size(), static_cast<std::size_t>(frames)) << output;
        EXPECT_TRUE(video.frames.back().isAt(frames - 1, fps)) << output;
    }

    // Checks one settled request of side x side frames: resolved with its output, which holds its own
    // frames, pattern frames firstIndex, firstIndex + 1..., each at k / fps.
    static void expectOwnFile(const foundation::Result<Value>& result, const fs::path& output, std::uint32_t side,
                              int frames, int firstIndex) {
        // Frames of one request look unlike any other request's: against its own source the PSNR is far
        // above this, against another's far below.
        constexpr double ownFramePsnr = 30;
        ASSERT_TRUE(result) << result.error().localizedDescription();
        ASSERT_EQ(*result.value().asString(), output.string());
        const testing::VideoInfo video = testing::probeVideo(output.string());
        EXPECT_EQ(video.width, static_cast<int>(side)) << output;
        EXPECT_EQ(video.height, static_cast<int>(side)) << output;
        ASSERT_EQ(video.frames.size(), static_cast<std::size_t>(frames)) << output;
        for (int k = 0; k < frames; ++k) {
            EXPECT_TRUE(video.frames[k].isAt(k, fps)) << output;
            EXPECT_GE(testing::psnr(video.frames[k], testing::patternFrame(side, side, firstIndex + k)), ownFramePsnr)
                << output << " frame " << k;
        }
    }

    const modules::AsyncFunctionDefinition& encodeFunction() const { return *definition_.findAsyncFunction("encode"); }

    void warmUp() {
        const fs::path folder = framesFolder("warm", 2);
        for (int i = 0; i < warmUpRequests; ++i) {
            const fs::path output = dir_ / ("warm" + std::to_string(i) + ".mp4");
            expectEncoded(modules::callAsyncFunctionAndWait(encodeFunction(), {Value(request(folder, output))}), output,
                          2);
        }
    }

    TempDir dir_;
    ExpoImageSequenceEncoderModule module_{std::weak_ptr<modules::AppContext>{}};
    modules::ModuleDefinition definition_ = module_.definition();
    std::atomic<std::size_t> lines_{0};
    foundation::LogSink previousSink_;
};

// Test that 16 requests started together over distinct folders all resolve with complete files, and
// leave memory, descriptors and threads where they were.
TEST_F(EncoderLoad, SixteenRequestsAtOnce) {
    std::vector<fs::path> folders;
    for (int i = 0; i < concurrentRequests; ++i) folders.push_back(framesFolder("c" + std::to_string(i), 3 + i % 4));
    warmUp();
    const Level before = levelOnceIdle(std::numeric_limits<std::size_t>::max());

    const auto start = std::chrono::steady_clock::now();
    std::vector<std::promise<foundation::Result<Value>>> settled(concurrentRequests);
    std::vector<std::future<foundation::Result<Value>>> results;
    for (int i = 0; i < concurrentRequests; ++i) {
        results.push_back(settled[i].get_future());
        modules::callAsyncFunction(encodeFunction(),
                                   {Value(request(folders[i], dir_ / ("c" + std::to_string(i) + ".mp4")))},
                                   [&settled, i](foundation::Result<Value> r) { settled[i].set_value(std::move(r)); });
    }
    std::vector<foundation::Result<Value>> outcomes;
    for (auto& result : results) outcomes.push_back(result.get());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    for (int i = 0; i < concurrentRequests; ++i) {
        expectEncoded(outcomes[i], dir_ / ("c" + std::to_string(i) + ".mp4"), 3 + i % 4);
    }
    outcomes.clear();
    const Level after = levelOnceIdle(before.threads);
    report("concurrent", concurrentRequests, seconds, before, after);
    expectBackToLevel(before, after);
}

// Test that 200 requests one after another in one process all resolve with complete files, and that
// memory, descriptors and threads do not grow with the number of requests.
TEST_F(EncoderLoad, TwoHundredRequestsInARow) {
    const fs::path folder = framesFolder("s", 2);
    warmUp();
    const Level before = levelOnceIdle(std::numeric_limits<std::size_t>::max());

    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < sequentialRequests; ++i) {
        const fs::path output = dir_ / "s.mp4"; // the earlier output is removed by each request
        expectEncoded(modules::callAsyncFunctionAndWait(encodeFunction(), {Value(request(folder, output))}), output, 2);
        if (::testing::Test::HasFatalFailure()) return;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const Level after = levelOnceIdle(before.threads);
    report("sequential", sequentialRequests, seconds, before, after);
    expectBackToLevel(before, after);
}

// The most threads the process had while it ran, sampled every millisecond.
class ThreadPeak {
public:
    ThreadPeak() : peak_(threads()), sampler_([this] {
        while (!stop_.load()) {
            peak_.store(std::max(peak_.load(), threads()));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }) {}
    ~ThreadPeak() { stop(); }
    // Stops sampling and answers the peak, the sampler's own thread not counted.
    std::size_t stop() {
        stop_.store(true);
        if (sampler_.joinable()) sampler_.join();
        return peak_.load() - 1;
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> peak_;
    std::thread sampler_;
};

// Forgets the peak resident set, so that the next reading covers only what follows.
void resetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Test, for a table of levels up to far more requests than run at a time, that every request started
// together resolves with its own whole file (three frames, each its own colours, at k / fps) and that the
// process's threads and memory stay within what the encodes in flight account for, whatever the level.
TEST_F(EncoderLoad, LevelsOfRequestsAtOnce) {
    constexpr int levels[] = {1, 16, 64, 100, 150};
    constexpr std::uint32_t side = 32;
    constexpr int framesEach = 3;
    constexpr int mostRequests = 150;
    constexpr int checkThreads = 4;
    static_assert(levels[0] == 1, "the first level measures one encode alone");
    // The threads one encode adds (x264's, the converter's, the writer's, the job's worker), as the first
    // level measures them, with room for one the sampling missed.
    constexpr std::size_t threadsMissed = 2;
    std::size_t threadsPerEncode = 0;
    const EncodeAdmission::Limits gate = EncodeAdmission::shared().limits();

    std::vector<fs::path> folders;
    for (int r = 0; r < mostRequests; ++r) {
        folders.push_back(framesFolder("r" + std::to_string(r), framesEach, side, r * framesEach));
    }
    warmUp();

    for (const int level : levels) {
        SCOPED_TRACE("level " + std::to_string(level));
        const Level before = levelOnceIdle(std::numeric_limits<std::size_t>::max());
        resetPeakResident();
        ThreadPeak threadPeak;
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::promise<foundation::Result<Value>>> settled(level);
        std::vector<std::future<foundation::Result<Value>>> results;
        for (int r = 0; r < level; ++r) {
            results.push_back(settled[r].get_future());
            const fs::path output = dir_ / ("level" + std::to_string(level) + "-" + std::to_string(r) + ".mp4");
            modules::callAsyncFunction(encodeFunction(), {Value(request(folders[r], output, side))},
                                       [&settled, r](foundation::Result<Value> v) { settled[r].set_value(std::move(v)); });
        }
        std::vector<foundation::Result<Value>> outcomes;
        for (auto& result : results) outcomes.push_back(result.get());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::size_t maxThreads = threadPeak.stop();
        const std::size_t peakRss = peakResidentBytes();

        // Decoding is the slow part under a sanitizer, so the files are checked on a few threads.
        std::vector<std::thread> checkers;
        for (int c = 0; c < checkThreads; ++c) {
            checkers.emplace_back([&, c] {
                for (int r = c; r < level; r += checkThreads) {
                    const fs::path output =
                        dir_ / ("level" + std::to_string(level) + "-" + std::to_string(r) + ".mp4");
                    expectOwnFile(outcomes[r], output, side, framesEach, r * framesEach);
                }
            });
        }
        for (std::thread& checker : checkers) checker.join();

        if (level == 1) threadsPerEncode = maxThreads - std::min(maxThreads, before.threads) + threadsMissed;
        // Workers that an encode left idle linger on the queue for a while, one for each place at most.
        const std::size_t inFlight = std::min<std::size_t>(level, gate.maxJobs);
        EXPECT_LE(maxThreads, before.threads + inFlight * threadsPerEncode + gate.maxJobs)
            << "encodes in flight at most " << gate.maxJobs << ", " << threadsPerEncode << " threads each";
        if (rssIsMeaningful) {
            EXPECT_LE(peakRss, before.rss + inFlight * EncodeAdmission::estimatedBytes(side, side))
                << "peak RSS " << mib(peakRss) << " MiB";
        }
        std::printf("level %3d: %.2f s; peak RSS %.1f MiB (%.1f MiB before); threads at most %zu (%zu before); "
                    "encodes in flight at most %zu\n",
                    level, seconds, mib(peakRss), mib(before.rss), maxThreads, before.threads, gate.maxJobs);
        ::testing::Test::RecordProperty("level_" + std::to_string(level) + "_wall_ms", static_cast<int>(seconds * 1000));
        ::testing::Test::RecordProperty("level_" + std::to_string(level) + "_peak_rss_kib",
                                        static_cast<int>(peakRss / 1024));
        ::testing::Test::RecordProperty("level_" + std::to_string(level) + "_max_threads",
                                        static_cast<int>(maxThreads));
    }
}

} // namespace
} // namespace marvolen::encoder
