#include "modules/image-sequence-encoder/EncodeFunction.h"
#include "modules/image-sequence-encoder/EncoderError.h"
#include "tests/support/ScopedLogCapture.h"

#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <limits>

namespace marvolen::encoder {
namespace {

using modules::Null;
using modules::Value;
using modules::ValueList;
using modules::ValueMap;
using namespace std::string_literals;

ValueMap validOptions() {
    return ValueMap{{"folder", "/tmp/frames"}, {"fps", 30.0}, {"width", 64.0}, {"height", 48.0},
                    {"output", "/tmp/out.mp4"}};
}

ValueMap with(ValueMap options, const std::string& key, Value value) {
    options[key] = std::move(value);
    return options;
}

ValueMap without(ValueMap options, const std::string& key) {
    options.erase(key);
    return options;
}

class MissingOptionsTest : public ::testing::TestWithParam<std::pair<const char*, ValueMap>> {};

// Test that every absent or mistyped required option is code 1 "Missing options", before any log line.
TEST_P(MissingOptionsTest, RejectsWithCodeOneAndLogsNothing) {
    foundation::ScopedLogCapture capture;
    foundation::Result<EncoderParams> params = readEncoderParams(GetParam().second);
    ASSERT_FALSE(params);
    EXPECT_EQ(params.error(), makeEncoderError(EncoderErrorCode::MissingOptions));
    EXPECT_EQ(params.error().domain(), "ImageSeqEncoder");
    EXPECT_EQ(params.error().code(), 1);
    EXPECT_EQ(params.error().userInfo().size(), 1u);
    EXPECT_EQ(params.error().localizedDescription(), "Missing options");
    EXPECT_TRUE(capture.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, MissingOptionsTest,
    ::testing::Values(std::pair{"empty", ValueMap{}},
                      std::pair{"no folder", without(validOptions(), "folder")},
                      std::pair{"no fps", without(validOptions(), "fps")},
                      std::pair{"no width", without(validOptions(), "width")},
                      std::pair{"no height", without(validOptions(), "height")},
                      std::pair{"no output", without(validOptions(), "output")},
                      std::pair{"fps as a numeral text", with(validOptions(), "fps", "30")},
                      std::pair{"folder as a number", with(validOptions(), "folder", 5.0)},
                      std::pair{"width as a boolean", with(validOptions(), "width", true)},
                      std::pair{"height null", with(validOptions(), "height", Null{})},
                      std::pair{"output as a list", with(validOptions(), "output", ValueList{"/tmp/o.mp4"})},
                      std::pair{"Folder in capitals",
                                with(without(validOptions(), "folder"), "Folder", "/tmp/frames")},
                      // Texts that cannot name a file whole: a NUL, a lone surrogate from the script.
                      std::pair{"folder with a NUL", with(validOptions(), "folder", "/tmp/fr\0ames"s)},
                      std::pair{"output with a NUL", with(validOptions(), "output", "/tmp/o\0.mp4"s)},
                      std::pair{"folder with a lone surrogate",
                                with(validOptions(), "folder", modules::IllFormedText{u"/tmp/\xD800x"})},
                      std::pair{"output with a lone surrogate",
                                with(validOptions(), "output", modules::IllFormedText{u"/tmp/o\xDC00.mp4"})}),
    [](const auto& testInfo) {
        std::string name = testInfo.param.first;
        for (char& c : name) if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// Test that numbers lose their fraction toward zero and pass unchecked, and that extra keys are ignored.
TEST(EncodeOptions, ConvertsNumbersAndIgnoresExtraKeys) {
    foundation::ScopedLogCapture capture;
    ValueMap options = with(with(with(validOptions(), "fps", 29.5), "width", 0.0), "height", -7.9);
    options["extra"] = "ignored";
    foundation::Result<EncoderParams> params = readEncoderParams(options);
    ASSERT_TRUE(params);
    EXPECT_EQ(params->fps, 29);
    EXPECT_EQ(params->width, 0);
    EXPECT_EQ(params->height, -7);
    EXPECT_EQ(params->container, "mp4");
}

// Test that numbers beyond the integer range saturate instead of being undefined.
TEST(EncodeOptions, SaturatesNumbersOutOfRange) {
    foundation::ScopedLogCapture capture;
    foundation::Result<EncoderParams> params = readEncoderParams(
        with(with(with(validOptions(), "fps", 1e12), "width", -1e30), "height",
             std::numeric_limits<double>::quiet_NaN()));
    ASSERT_TRUE(params);
    EXPECT_EQ(params->fps, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(params->width, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(params->height, 0);
}

// Test the container table: absent, null or a number give "mp4"; a text is lower-cased, empty stays empty.
TEST(EncodeOptions, ContainerFallsBackOrIsLowerCased) {
    foundation::ScopedLogCapture capture;
    const std::vector<std::pair<std::optional<Value>, std::string>> cases = {
        {std::nullopt, "mp4"}, {Value(Null{}), "mp4"}, {Value(4.0), "mp4"},  {Value(""), ""},
        {Value("MOV"), "mov"}, {Value("Mp4"), "mp4"},  {Value("MÖV"), "möv"}, {Value("avi"), "avi"},
        // Only compared, so kept whole: a NUL stays (and is not "mov"); a lone surrogate is not a text.
        {Value("MOV\0"s), "mov\0"s},
        {Value(modules::IllFormedText{u"mov\xD800"}), "mp4"}};
    for (const auto& [value, expected] : cases) {
        ValueMap options = validOptions();
        if (value) options["container"] = *value;
        foundation::Result<EncoderParams> params = readEncoderParams(options);
        ASSERT_TRUE(params);
        EXPECT_EQ(params->container, expected);
    }
}

// Test that paths are resolved folder first, each with its own line, and file URLs become paths.
TEST(EncodeOptions, ResolvesFolderThenOutput) {
    foundation::ScopedLogCapture capture;
    foundation::Result<EncoderParams> params = readEncoderParams(
        with(with(validOptions(), "folder", "file:///tmp/My%20Frames/"), "output", "/tmp/out.mov"));
    ASSERT_TRUE(params);
    EXPECT_EQ(params->folder, "/tmp/My Frames");
    EXPECT_EQ(params->output, "/tmp/out.mov");
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                   "🟢 [Encoder] Detected file URL: file:///tmp/My%20Frames/",
                                   "🟢 [Encoder] Not a file URL: /tmp/out.mov",
                               }));
}

// Test that a "file" URL whose path decodes to a NUL is refused with code 1 once resolved, before the
// request's own line.
TEST(EncodeOptions, RefusesAFileURLWhosePathHoldsANul) {
    foundation::ScopedLogCapture capture;
    foundation::Result<EncoderParams> params =
        readEncoderParams(with(validOptions(), "output", "file:///tmp/keep%00.mp4"));
    ASSERT_FALSE(params);
    EXPECT_EQ(params.error(), makeEncoderError(EncoderErrorCode::MissingOptions));
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                   "🟢 [Encoder] Not a file URL: /tmp/frames",
                                   "🟢 [Encoder] Detected file URL: file:///tmp/keep%00.mp4",
                               }));
}

} // namespace
} // namespace marvolen::encoder
