#include "platform/script/HostLog.h"

#include "platform/foundation/Log.h"
#include "tests/support/ScopedLogCapture.h"

#include <gtest/gtest.h>

using namespace marvolen;
using namespace marvolen::script;

namespace {

// Test that each "%@" takes the next argument, that substituted text is never read as a format, and
// that other "%" signs are written as themselves.
TEST(HostLogTest, FormatSubstitutesObjectPlaceholdersOnly) {
    struct Case {
        std::string_view format;
        std::initializer_list<std::string_view> arguments;
        std::string_view expected;
    };
    const Case cases[] = {
        {"Module provider %@ cannot be found in the runtime", {"WebPageModule"},
         "Module provider WebPageModule cannot be found in the runtime"},
        {"%@ and %@", {"a", "b"}, "a and b"},
        {"%@%@", {"%@", "x"}, "%@x"},
        {"value %@", {"100% %d %s %@"}, "value 100% %d %s %@"},
        {"%d%% %s %", {}, "%d%% %s %"},
        {"%@ then %@", {"only"}, "only then (null)"},
        {"no placeholder", {"left over"}, "no placeholder"},
        {"%@", {""}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatHostLogMessage(c.format, c.arguments), c.expected) << c.format;
    }
}

// Test that a log call writes one line with its level, source file and line before the message.
TEST(HostLogTest, WritesOneLineWithLevelFileAndLine) {
    foundation::ScopedLogCapture capture;
    hostLog(3, "generated/ios/RCTModuleProviders", 32, "Module provider %@ cannot be found in the runtime", {"X%@"});
    hostLog(HostLogLevel::Warning, "file", 7, "plain");
    hostLog(99, "file", 1, "clamped");
    const std::vector<std::string> lines = capture.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "[error] generated/ios/RCTModuleProviders:32 Module provider X%@ cannot be found in the runtime");
    EXPECT_EQ(lines[1], "[warning] file:7 plain");
    EXPECT_EQ(lines[2], "[fatal] file:1 clamped");
}

} // namespace
