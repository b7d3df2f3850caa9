#include "app/ProcessEntry.h"

#include "platform/foundation/Log.h"
#include "tests/support/ScopedLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace marvolen;

namespace {

// Test that the entry runs the application with AppDelegate to the end of the main loop and returns 0.
// The test executable's folder holds no main.jsbundle, so the host reports that and nothing starts.
TEST(ProcessEntryTest, RunsTheApplicationAndReturnsZero) {
    foundation::ScopedLogCapture capture;
    char program[] = "app_test";
    char* argv[] = {program, nullptr};
    EXPECT_EQ(app::runProcessEntry(1, argv), 0);
    const std::vector<std::string> lines = capture.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("No bundle URL: nothing to run") != std::string::npos;
    }));
}

} // namespace
