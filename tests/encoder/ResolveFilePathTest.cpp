#include "modules/image-sequence-encoder/ResolveFilePath.h"

#include "platform/foundation/Log.h"
#include "tests/support/ScopedLogCapture.h"

#include <gtest/gtest.h>

namespace marvolen::encoder {
namespace {

// One table row: the text passed in, the path that must come back, and the whole log line the call
// must write.
struct ResolveCase {
    std::string input;
    std::string expected;
    std::string logLine;
};

class ResolveFilePathTest : public ::testing::TestWithParam<ResolveCase> {};

// Test that each text resolves to the expected path and writes exactly its one log line.
TEST_P(ResolveFilePathTest, ResolvesAndLogsOneLine) {
    const ResolveCase& c = GetParam();
    foundation::ScopedLogCapture capture;
    EXPECT_EQ(resolveFilePath(c.input), c.expected);
    // The vector comparison fails on an extra or missing log line as well as on a wrong one.
    EXPECT_EQ(capture.lines(), std::vector<std::string>{c.logLine});
}

// Each case appends its own input to one of these prefixes, so the empty input expects the bare
// prefix.
const std::string detected = "🟢 [Encoder] Detected file URL: ";
const std::string notURL = "🟢 [Encoder] Not a file URL: ";

INSTANTIATE_TEST_SUITE_P(
    Table, ResolveFilePathTest,
    ::testing::Values(ResolveCase{"file:///tmp/frames/", "/tmp/frames", detected + "file:///tmp/frames/"},
                      ResolveCase{"/tmp/frames/", "/tmp/frames/", notURL + "/tmp/frames/"},
                      ResolveCase{"", "", notURL},
                      ResolveCase{"file:///tmp/My%20Frames/out.mp4", "/tmp/My Frames/out.mp4",
                                  detected + "file:///tmp/My%20Frames/out.mp4"},
                      ResolveCase{"file:///", "/", detected + "file:///"},
                      ResolveCase{"frames/", "frames/", notURL + "frames/"},
                      ResolveCase{"https://example.com/a.mp4", "https://example.com/a.mp4",
                                  notURL + "https://example.com/a.mp4"},
                      ResolveCase{"file://host/tmp/a.mp4?x=1#frag", "/tmp/a.mp4",
                                  detected + "file://host/tmp/a.mp4?x=1#frag"},
                      ResolveCase{"FILE:///tmp/a", "FILE:///tmp/a", notURL + "FILE:///tmp/a"},
                      ResolveCase{"file:///tmp/raw blank", "file:///tmp/raw blank", notURL + "file:///tmp/raw blank"},
                      ResolveCase{"/tmp/100%/x", "/tmp/100%/x", notURL + "/tmp/100%/x"}));

} // namespace
} // namespace marvolen::encoder
