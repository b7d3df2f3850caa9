#include "platform/foundation/Url.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

using marvolen::foundation::Url;

struct ParseCase {
    const char* text;
    bool parses;
    std::optional<std::string> scheme;
    std::string path;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class UrlParseTest : public testing::TestWithParam<ParseCase> {};

// Test that parsing gives the scheme as written, the decoded path without its trailing "/", and the
// original text as the description.
TEST_P(UrlParseTest, ReadsSchemeAndPath) {
    const ParseCase& c = GetParam();
    const std::optional<Url> url = Url::parse(c.text);
    ASSERT_EQ(url.has_value(), c.parses);
    if (!url) return;
    EXPECT_EQ(url->scheme(), c.scheme);
    EXPECT_EQ(url->path(), c.path);
    EXPECT_EQ(url->description(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UrlParseTest,
    testing::Values(ParseCase{"file:///tmp/frames/", true, "file", "/tmp/frames"},
                    ParseCase{"/tmp/frames/", true, std::nullopt, "/tmp/frames"},
                    ParseCase{"", true, std::nullopt, ""},
                    ParseCase{"frames/", true, std::nullopt, "frames"},
                    ParseCase{"http://x/y", true, "http", "/y"},
                    ParseCase{"file:///tmp/My%20Frames/out.mp4", true, "file", "/tmp/My Frames/out.mp4"},
                    ParseCase{"file:///tmp/100%25/a%2fb", true, "file", "/tmp/100%/a/b"},
                    ParseCase{"file:///", true, "file", "/"},
                    ParseCase{"file:///tmp/frames//", true, "file", "/tmp/frames"},
                    ParseCase{"file:///tmp%2F", true, "file", "/tmp"},
                    ParseCase{"file://server/tmp/frames/?size=2#top", true, "file", "/tmp/frames"},
                    ParseCase{"file://host", true, "file", ""},
                    ParseCase{"file:///tmp/My Frames/out.mp4", false, std::nullopt, ""},
                    ParseCase{"file:///tmp/%ZZ", false, std::nullopt, ""},
                    ParseCase{"FILE:///tmp/frames", true, "FILE", "/tmp/frames"}));

// Test that a scheme written in capitals is not taken for a file URL: the comparison is exact.
TEST(UrlTest, CapitalSchemeIsNotAFileUrl) {
    const std::optional<Url> url = Url::parse("FILE:///tmp/frames");
    ASSERT_TRUE(url);
    EXPECT_FALSE(url->isFileURL());
    EXPECT_TRUE(Url::parse("file:///tmp/frames")->isFileURL());
}

struct FilePathCase {
    const char* path;
    const char* absoluteString;
};

void PrintTo(const FilePathCase& c, std::ostream* os) { *os << '"' << c.path << '"'; }

class FileUrlWithPathTest : public testing::TestWithParam<FilePathCase> {};

// Test that a file URL made from an absolute path escapes what a URL may not hold, parses back to the
// same URL, and gives back the original path.
TEST_P(FileUrlWithPathTest, EscapesAndGivesThePathBack) {
    const FilePathCase& c = GetParam();
    const Url url = Url::fileURLWithPath(c.path);
    EXPECT_EQ(url.absoluteString(), c.absoluteString);
    EXPECT_TRUE(url.isFileURL());
    EXPECT_EQ(url.path(), c.path);

    const std::optional<Url> reparsed = Url::parse(url.absoluteString());
    ASSERT_TRUE(reparsed);
    EXPECT_EQ(reparsed->path(), c.path);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FileUrlWithPathTest,
    testing::Values(FilePathCase{"/tmp/out.mp4", "file:///tmp/out.mp4"},
                    FilePathCase{"/tmp/My Frames/out.mp4", "file:///tmp/My%20Frames/out.mp4"},
                    FilePathCase{"/tmp/100%/out.mp4", "file:///tmp/100%25/out.mp4"},
                    FilePathCase{"/tmp/a#b?c.mp4", "file:///tmp/a%23b%3Fc.mp4"},
                    FilePathCase{"/tmp/\xc3\xa9t\xc3\xa9.mp4", "file:///tmp/%C3%A9t%C3%A9.mp4"},
                    FilePathCase{"/", "file:///"}));

// Test that a relative path is taken from the current directory.
TEST(UrlTest, FileUrlWithRelativePathUsesCurrentDirectory) {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const std::string base = std::string(cwd) == "/" ? "" : cwd;

    const Url url = Url::fileURLWithPath("out dir/clip.mp4");
    EXPECT_EQ(url.path(), base + "/out dir/clip.mp4");
    EXPECT_TRUE(url.absoluteString().starts_with("file:///"));
    EXPECT_TRUE(url.absoluteString().ends_with("/out%20dir/clip.mp4"));
}

} // namespace
