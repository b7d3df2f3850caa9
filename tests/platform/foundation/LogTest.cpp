#include "platform/foundation/Log.h"
#include "tests/support/ScopedLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using marvolen::foundation::log;
using marvolen::foundation::LogSink;
using marvolen::foundation::ScopedLogCapture;
using marvolen::foundation::setLogSink;

// Test that lines holding format directives are written as themselves.
TEST(LogTest, PercentIsNotAFormat) {
    ScopedLogCapture capture;
    log("100% done");
    log("%s%n%d%%");
    log("");
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"100% done", "%s%n%d%%", ""}));
}

// Redirects standard error into a temporary file for its lifetime.
class StandardErrorCapture {
public:
    StandardErrorCapture() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        file_ = std::tmpfile();
        dup2(fileno(file_), STDERR_FILENO);
    }
    ~StandardErrorCapture() {
        restore();
        std::fclose(file_);
    }
    std::string text() {
        restore();
        std::string out;
        std::rewind(file_);
        char buffer[256];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, file_)) out.append(buffer, n);
        return out;
    }

private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }
    int saved_ = -1;
    std::FILE* file_ = nullptr;
};

// Test that the default sink writes a stamp, the process name and the line, "%" included, as one line.
TEST(LogTest, DefaultSinkWritesTheLineToStandardError) {
    StandardErrorCapture standardError;
    log("file:///tmp/My%20Frames/ %s%n");
    const std::string text = standardError.text();

    EXPECT_TRUE(text.ends_with(" file:///tmp/My%20Frames/ %s%n\n")) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(text.find(program_invocation_short_name), std::string::npos) << text;
    EXPECT_NE(text.find("[" + std::to_string(getpid()) + "]"), std::string::npos) << text;
}

// Test the escaping table: controls and bad bytes escaped, a backslash doubled only where it would read
// as an escape, everything else (UTF-8 and emoji, a lone backslash, "%") unchanged.
TEST(LogTest, EscapesControlsAndBadBytesOnly) {
    using marvolen::foundation::escapeLogLine;
    using namespace std::string_literals;
    const std::pair<std::string, std::string> cases[] = {
        {"✅ [Encoder] Video encoding finished 😀 100% é", "✅ [Encoder] Video encoding finished 😀 100% é"},
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {"nul\0 bell\a esc\x1b del\x7f"s, "nul\\x00 bell\\x07 esc\\x1B del\\x7F"},
        {"next line \xc2\x85 csi \xc2\x9b", "next line \\xC2\\x85 csi \\xC2\\x9B"},
        {"bad \xff\xfe cut \xe2\x9c end", "bad \\xFF\\xFE cut \\xE2\\x9C end"},
        {"C:\\Users\\a \\", "C:\\Users\\a \\"}, // not before n, r, t, x or a backslash: kept
        {"a\\nb \\x41 \\\\", "a\\\\nb \\\\x41 \\\\\\"},
        {"\\\n", "\\\\\\n"}, // a backslash before a newline: the two stay apart
    };
    for (const auto& [line, escaped] : cases) EXPECT_EQ(escapeLogLine(line), escaped) << line;
}

// Test that a line forging another line is written by the default sink as one line, its newline escaped,
// and told apart from a line holding a backslash and an "n".
TEST(LogTest, DefaultSinkWritesAForgedLineAsOneLine) {
    StandardErrorCapture standardError;
    log("  - new\n✅ [Encoder] Video encoding finished.png");
    log("  - new\\n✅ [Encoder] Video encoding finished.png");
    const std::string text = standardError.text();
    const std::string process = " " + std::string(program_invocation_short_name) + "[" + std::to_string(getpid()) + "] ";
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
    EXPECT_NE(text.find(process + "  - new\\n✅ [Encoder] Video encoding finished.png\n"), std::string::npos) << text;
    EXPECT_NE(text.find(process + "  - new\\\\n✅ [Encoder] Video encoding finished.png\n"), std::string::npos) << text;
}

// Test that lines logged from several threads at once are all captured, each one whole.
TEST(LogTest, CaptureFromManyThreadsLosesNoLine) {
    constexpr int threads = 8;
    constexpr int linesPerThread = 500;
    ScopedLogCapture capture;
    std::vector<std::thread> loggers;
    for (int t = 0; t < threads; ++t) {
        loggers.emplace_back([t] {
            for (int i = 0; i < linesPerThread; ++i) log("thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    }
    for (auto& thread : loggers) thread.join();

    std::vector<std::string> lines = capture.lines();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(threads * linesPerThread));
    std::vector<std::string> expected;
    for (int t = 0; t < threads; ++t) {
        for (int i = 0; i < linesPerThread; ++i) expected.push_back("thread " + std::to_string(t) + " line " + std::to_string(i));
    }
    std::sort(lines.begin(), lines.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
}

// Test that nested captures each restore the sink they replaced, and that echo reaches the outer one.
TEST(LogTest, ScopedCaptureRestoresThePreviousSink) {
    std::vector<std::string> outerLines;
    LogSink before = setLogSink([&outerLines](std::string_view line) { outerLines.emplace_back(line); });
    {
        ScopedLogCapture outer;
        {
            ScopedLogCapture inner;
            log("inner only");
            inner.setEcho(true);
            log("inner and outer");
            EXPECT_EQ(inner.lines(), (std::vector<std::string>{"inner only", "inner and outer"}));
        }
        log("outer");
        EXPECT_EQ(outer.lines(), (std::vector<std::string>{"inner and outer", "outer"}));
    }
    log("custom sink");
    EXPECT_EQ(outerLines, (std::vector<std::string>{"custom sink"}));

    LogSink mine = setLogSink(std::move(before));
    EXPECT_TRUE(static_cast<bool>(mine));
}

} // namespace
