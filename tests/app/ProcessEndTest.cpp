// How the package's process ends when it is raced or signalled: the built executable runs as a child,
// in a copy of the package whose bundle the test writes, and is signalled mid-encode or mid-script.
// Each row checks the exit status, that nothing is left at the output or hidden beside it, and that the
// other file in the output's folder is unchanged. The faults these catch came one run in a dozen, so
// each row runs several times.

#include "tests/support/PngFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/VideoProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

const fs::path appFolder = MARVOLEN_APP_DIR;

// Generous for a sanitized child on a loaded machine; only a fault takes this long.
constexpr auto patience = 60s;
// The package's grace period after a first stop signal (StopSignals::gracePeriod).
constexpr auto gracePeriod = 5s;
// Small frames, many of them: an encode that is still running when the test signals it.
constexpr int frameSide = 64;
constexpr int longSequence = 3000;
constexpr int distinctFrames = 30;

// How a child ended, as the report reads it: "exit 0", "signal 9".
std::string describeStatus(int raw) {
    if (WIFEXITED(raw)) return "exit " + std::to_string(WEXITSTATUS(raw));
    if (WIFSIGNALED(raw)) return "signal " + std::to_string(WTERMSIG(raw));
    return "status " + std::to_string(raw);
}

// The package's executable run as a child, its standard error read through a pipe.
class Child {
public:
    // environment: the child's, as "NAME=value" entries.
    Child(const fs::path& executable, const fs::path& workingDirectory, const std::vector<std::string>& environment) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        readEnd_ = fds[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
        const std::string path = executable.string();
        char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
        std::vector<char*> envp;
        for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);
        const int spawned = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (spawned != 0) throw std::runtime_error(std::string("posix_spawn failed: ") + std::strerror(spawned));
    }

    ~Child() {
        if (!status_) {
            ::kill(pid_, SIGKILL);
            int raw = 0;
            ::waitpid(pid_, &raw, 0);
        }
        ::close(readEnd_);
    }

    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Reads the log until it holds the text; false when the child ends or the patience runs out first.
    bool readUntil(const std::string& text) {
        const auto deadline = Clock::now() + patience;
        while (log_.find(text) == std::string::npos) {
            if (Clock::now() > deadline || !readSome(100ms)) return false;
        }
        return true;
    }

    void signal(int number) { ::kill(pid_, number); }

    // Waits for the child to end, reading its log unless stalled; its status, or none when it runs on.
    std::optional<std::string> waitFor(std::chrono::milliseconds timeout, bool drainLog = true) {
        const auto deadline = Clock::now() + timeout;
        while (!status_) {
            int raw = 0;
            if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
                status_ = describeStatus(raw);
                break;
            }
            if (Clock::now() > deadline) return std::nullopt;
            if (drainLog) {
                readSome(10ms);
            } else {
                std::this_thread::sleep_for(10ms);
            }
        }
        while (drainLog && readSome(0ms)) {
        }
        return status_;
    }

    // Stops reading the log and waits until the child has filled the pipe and is blocked in its next log
    // line: the pipe over half full (lines packed into its pages leave gaps) and no line added for a
    // second, though the child logs every frame.
    void stallLog() {
        const int capacity = ::fcntl(readEnd_, F_GETPIPE_SZ);
        const auto deadline = Clock::now() + patience;
        int queued = -1;
        auto unchangedSince = Clock::now();
        while (Clock::now() < deadline) {
            int now = 0;
            if (::ioctl(readEnd_, FIONREAD, &now) != 0) break;
            if (now != queued) {
                queued = now;
                unchangedSince = Clock::now();
            } else if (queued > capacity / 2 && Clock::now() - unchangedSince > 1s) {
                return;
            }
            std::this_thread::sleep_for(10ms);
        }
        ADD_FAILURE() << "the child's log did not stall";
    }

    const std::string& log() const { return log_; }

private:
    // Reads what is there within the wait; false at the end of the log.
    bool readSome(std::chrono::milliseconds wait) {
        pollfd ready{readEnd_, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(wait.count())) <= 0) return true;
        char buffer[4096];
        const ssize_t count = ::read(readEnd_, buffer, sizeof buffer);
        if (count <= 0) return false;
        log_.append(buffer, static_cast<std::size_t>(count));
        return true;
    }

    pid_t pid_ = -1;
    int readEnd_ = -1;
    std::string log_;
    std::optional<std::string> status_;
};

// This process's environment for a child. Under ThreadSanitizer the child is told to pass over races
// reported inside the script engine and the GLib it runs on: a script that loops sets the engine's
// compiler and collector threads going, and their locks, in libraries that are not instrumented, are
// invisible to the sanitizer. Races in our own code that no engine frame calls are still reported.
std::vector<std::string> childEnvironment(const fs::path& scratchFolder) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
#if defined(__SANITIZE_THREAD__)
    const fs::path suppressions = scratchFolder / "tsan-suppressions.txt";
    std::ofstream(suppressions) << "race:libjavascriptcoregtk-4.1.so\nrace:libglib-2.0.so\n";
    const auto options = std::find_if(environment.begin(), environment.end(),
                                      [](const std::string& e) { return e.rfind("TSAN_OPTIONS=", 0) == 0; });
    const std::string added = "suppressions=" + suppressions.string();
    if (options == environment.end()) {
        environment.push_back("TSAN_OPTIONS=" + added);
    } else {
        *options += ":" + added;
    }
#else
    (void)scratchFolder;
#endif
    return environment;
}

// A text as a script's string literal.
std::string jsText(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// A copy of the package (the executable linked, not copied, where it can be) with the test's bundle, a
// folder of frames and an output folder holding one other file.
class ProcessEndTest : public ::testing::Test {
protected:
    static constexpr const char* otherText = "another file, left alone";

    void SetUp() override {
        fs::create_directories(package_);
        std::error_code linkError;
        fs::create_hard_link(appFolder / "Marvolen", package_ / "Marvolen", linkError);
        if (linkError) fs::copy_file(appFolder / "Marvolen", package_ / "Marvolen");
        fs::copy_file(appFolder / "Info.txt", package_ / "Info.txt");
        fs::create_directories(outputFolder_);
        std::ofstream(outputFolder_ / "other.txt") << otherText;
    }

    // Frames 0 ... count-1, cycling through a few distinct pictures (linked, so many cost little).
    void writeFrames(int count) {
        fs::create_directories(frames_);
        for (int k = 0; k < count; ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "frame%05d.png", k);
            if (k < distinctFrames) {
                marvolen::testing::writePng(frames_ / name, marvolen::testing::patternFrame(frameSide, frameSide, k));
            } else {
                char first[32];
                std::snprintf(first, sizeof first, "frame%05d.png", k % distinctFrames);
                fs::create_hard_link(frames_ / first, frames_ / name);
            }
        }
    }

    // The script that starts one encode of the frames into the output and logs its outcome.
    std::string encodeCall() const {
        return "host.modules.ExpoImageSequenceEncoder.encode({folder: " + jsText(frames_.string()) +
               ", fps: 30, width: " + std::to_string(frameSide) + ", height: " + std::to_string(frameSide) +
               ", output: " + jsText(output_.string()) +
               "}).then(function (p) { host.log('encoded ' + p); }, function (e) { host.log('failed ' + e.message); });";
    }

    void writeBundle(const std::string& rootBody) {
        std::ofstream(package_ / "main.jsbundle") << "host.registerRoot('main', function () {\n" << rootBody << "\n});\n";
    }

    std::unique_ptr<Child> start() {
        return std::make_unique<Child>(package_ / "Marvolen", temp_.path(), childEnvironment(temp_.path()));
    }

    // The output folder holds the other file, unchanged, and nothing else (no output, nothing hidden).
    void expectOnlyTheOtherFile(const std::string& context) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(outputFolder_)) names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"other.txt"}) << context;
        expectOtherFileUnchanged(context);
    }

    void expectOtherFileUnchanged(const std::string& context) const {
        std::ifstream other(outputFolder_ / "other.txt");
        std::ostringstream text;
        text << other.rdbuf();
        EXPECT_EQ(text.str(), otherText) << context;
    }

    marvolen::testing::TempDir temp_;
    const fs::path package_ = temp_.path() / "Marvolen.app";
    const fs::path frames_ = temp_.path() / "frames";
    const fs::path outputFolder_ = temp_.path() / "out";
    const fs::path output_ = outputFolder_ / "video.mp4";
};

// Test that a root component that fails after starting an encode does not end the process under the
// encoding worker: 30 runs each end with status 0 once the encode has finished, and its video is whole
// (every frame decodes), with nothing hidden left beside it. (It used to crash one run in twelve and
// leave a hidden partial file every time.)
TEST_F(ProcessEndTest, ARootThatFailsWhileItsEncodeRunsEndsAfterTheEncode) {
    constexpr int kFrames = 30;
    writeFrames(kFrames);
    writeBundle(encodeCall() + "\nthrow new Error('the root fails');");
    for (int run = 0; run < 30; ++run) {
        const std::string context = "run " + std::to_string(run);
        const auto child = start();
        EXPECT_EQ(child->waitFor(patience), "exit 0") << context << "\n" << child->log();
        EXPECT_NE(child->log().find("The root component main did not start: Error: the root fails"), std::string::npos)
            << context << "\n" << child->log();
        EXPECT_NE(child->log().find("✅ [Encoder] Encoding complete: " + output_.string()), std::string::npos)
            << context << "\n" << child->log();
        ASSERT_TRUE(fs::exists(output_)) << context;
        const marvolen::testing::VideoInfo video = marvolen::testing::probeVideo(output_.string());
        EXPECT_EQ(video.codecName, "h264") << context;
        EXPECT_EQ(video.frames.size(), static_cast<std::size_t>(kFrames)) << context;
        fs::remove(output_);
        expectOnlyTheOtherFile(context);
    }
}

// Test that SIGTERM and SIGINT in the middle of an encode end the process with status 0 promptly, its
// writer cancelled: no file at the output and nothing hidden beside it.
TEST_F(ProcessEndTest, AStopSignalMidEncodeCancelsTheWriter) {
    writeFrames(longSequence);
    writeBundle(encodeCall());
    for (const int signal : {SIGTERM, SIGINT, SIGTERM, SIGINT, SIGTERM, SIGINT}) {
        const std::string context = std::string("signal ") + strsignal(signal);
        const auto child = start();
        ASSERT_TRUE(child->readUntil("Appended frame 20 ")) << context << "\n" << child->log();
        child->signal(signal);
        EXPECT_EQ(child->waitFor(patience), "exit 0") << context << "\n" << child->log();
        EXPECT_NE(child->log().find("Application main: stopped by a signal"), std::string::npos) << context;
        EXPECT_EQ(child->log().find("Encoding complete"), std::string::npos) << context << ": the encode was over";
        expectOnlyTheOtherFile(context);
    }
}

// Test that SIGKILL in the middle of an encode leaves no file at the output and nothing hidden beside
// it: the file being written has no name until it is finished.
TEST_F(ProcessEndTest, SigkillMidEncodeLeavesNothing) {
    writeFrames(longSequence);
    writeBundle(encodeCall());
    for (int run = 0; run < 3; ++run) {
        const std::string context = "run " + std::to_string(run);
        const auto child = start();
        ASSERT_TRUE(child->readUntil("Appended frame 20 ")) << context << "\n" << child->log();
        child->signal(SIGKILL);
        EXPECT_EQ(child->waitFor(patience), "signal 9") << context;
        EXPECT_EQ(child->log().find("Encoding complete"), std::string::npos) << context << ": the encode was over";
        expectOnlyTheOtherFile(context);
    }
}

// Test that a root component that never returns (its encode running beside it) cannot hold the process:
// its writer is cancelled at the first signal, a second SIGINT ends the process at once with status
// 130, and a single SIGTERM or SIGINT ends it once the grace period is over with status 143 or 130;
// nothing is left at the output or beside it.
TEST_F(ProcessEndTest, AScriptThatNeverReturnsEndsAtASecondSignalOrAfterTheGracePeriod) {
    writeFrames(longSequence);
    writeBundle(encodeCall() + "\nhost.log('looping');\nfor (;;) {}");
    const auto startLooping = [this](const std::string& context) {
        auto child = start();
        EXPECT_TRUE(child->readUntil("looping")) << context << "\n" << child->log();
        EXPECT_TRUE(child->readUntil("Appended frame 20 ")) << context << "\n" << child->log();
        return child;
    };
    for (int run = 0; run < 2; ++run) {
        const std::string context = "second SIGINT, run " + std::to_string(run);
        const auto child = startLooping(context);
        child->signal(SIGINT);
        EXPECT_EQ(child->waitFor(1s), std::nullopt) << context << ": the first signal ended it";
        EXPECT_EQ(child->log().find("Encoding complete"), std::string::npos) << context << ": the encode was over";
        const auto second = Clock::now();
        child->signal(SIGINT);
        EXPECT_EQ(child->waitFor(patience), "exit 130") << context << "\n" << child->log();
        EXPECT_LT(Clock::now() - second, 2s) << context;
        expectOnlyTheOtherFile(context);
    }
    for (const int signal : {SIGTERM, SIGINT}) {
        const std::string context = std::string("single ") + strsignal(signal);
        const auto child = startLooping(context);
        const auto signalled = Clock::now();
        child->signal(signal);
        EXPECT_EQ(child->waitFor(patience), "exit " + std::to_string(128 + signal)) << context << "\n" << child->log();
        const auto took = Clock::now() - signalled;
        EXPECT_GE(took, gracePeriod - 100ms) << context;
        EXPECT_LT(took, gracePeriod + 10s) << context;
        EXPECT_EQ(child->log().find("Encoding complete"), std::string::npos) << context << ": the encode was over";
        expectOnlyTheOtherFile(context);
    }
}

// Test that when native work holds the process from finishing its stop (its log's reader has stalled,
// so the next log line blocks), a second SIGINT ends it at once with status 130, and a single SIGTERM
// ends it once the grace period is over with status 143; nothing is left at the output or beside it.
TEST_F(ProcessEndTest, AStuckStopEndsAtASecondSignalOrAfterTheGracePeriod) {
    writeFrames(longSequence);
    writeBundle(encodeCall());
    for (int run = 0; run < 2; ++run) {
        const std::string context = "second signal, run " + std::to_string(run);
        const auto child = start();
        ASSERT_TRUE(child->readUntil("Appended frame 20 ")) << context << "\n" << child->log();
        child->stallLog();
        child->signal(SIGINT);
        EXPECT_EQ(child->waitFor(1s, false), std::nullopt) << context << ": the first signal ended it";
        const auto second = Clock::now();
        child->signal(SIGINT);
        EXPECT_EQ(child->waitFor(patience), "exit 130") << context;
        EXPECT_LT(Clock::now() - second, 2s) << context;
        expectOnlyTheOtherFile(context);
    }

    const auto child = start();
    ASSERT_TRUE(child->readUntil("Appended frame 20 ")) << child->log();
    child->stallLog();
    const auto signalled = Clock::now();
    child->signal(SIGTERM);
    EXPECT_EQ(child->waitFor(patience, false), "exit 143");
    const auto took = Clock::now() - signalled;
    EXPECT_GE(took, gracePeriod - 100ms);
    EXPECT_LT(took, gracePeriod + 10s);
    expectOnlyTheOtherFile("grace period");
}

} // namespace
