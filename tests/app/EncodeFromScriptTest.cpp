// The whole road from the script: a script run by the real host factory calls
// host.modules.ExpoImageSequenceEncoder.encode, and sees its promise resolve or reject.

#include "tests/support/PngFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/ScriptRun.h"
#include "tests/support/VideoProbe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace marvolen;
using marvolen::testing::json;
using marvolen::testing::ScriptRun;
using marvolen::testing::TempDir;

namespace {

// A script that calls encode with each options object (JavaScript source) in turn, all at once, and
// collects, in call order, ["resolved", path] or ["rejected", isError, domain, code, message].
std::string encodeAll(const std::vector<std::string>& optionSources) {
    std::string calls;
    for (const std::string& options : optionSources) calls += (calls.empty() ? "" : ", ") + options;
    return "var encoder = host.modules.ExpoImageSequenceEncoder;\n"
           "Promise.all([" + calls + "].map(function (options) {\n"
           "  return encoder.encode(options).then(\n"
           "    function (path) { return ['resolved', path]; },\n"
           "    function (e) { return ['rejected', e instanceof Error, e.domain, e.code, e.message]; });\n"
           "})).then(function (all) { results = all; });\n";
}

// A JavaScript string literal of the text.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}

class EncodeFromScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(frames_ / "frames");
        for (int i = 0; i < frameCount; ++i) {
            marvolen::testing::writePng(frames_ / ("frames/f" + std::to_string(i) + ".png"),
                                        marvolen::testing::patternFrame(64, 48, i));
        }
        std::filesystem::create_directory(frames_ / "no-pngs");
        std::ofstream(frames_ / "no-pngs/readme.txt") << "not a frame";
    }

    std::string framesFolder() const { return (frames_ / "frames").string(); }

    static constexpr int frameCount = 4;
    TempDir frames_;
    ScriptRun run_{"Marvolen"};
};

// Test that an accepted request, its paths given as "file" URLs, resolves with the decoded output path
// and writes the video there.
TEST_F(EncodeFromScriptTest, AnAcceptedRequestResolvesWithTheDecodedPathOfAFileURL) {
    const std::string output = (frames_ / "out put.mp4").string();
    const std::string options = "{folder: " + quoted("file://" + framesFolder()) +
                                ", fps: 12, width: 64, height: 48, output: " +
                                quoted("file://" + (frames_ / "out%20put.mp4").string()) + "}";
    EXPECT_EQ(run_.run(encodeAll({options})), "[[\"resolved\"," + json("'" + output + "'") + "]]");
    const marvolen::testing::VideoInfo video = marvolen::testing::probeVideo(output);
    EXPECT_EQ(video.codecName, "h264");
    EXPECT_EQ(video.frames.size(), static_cast<std::size_t>(frameCount));
}

// Test the rejections as the script sees them: code 1 for options that are missing or of the wrong
// kind (a numeral text, a key in another case, a boolean for a number), code 6 for a folder without
// PNGs, and the file manager's own error for a missing folder.
TEST_F(EncodeFromScriptTest, RejectionsCarryMessageDomainAndCode) {
    const std::string rest = ", width: 64, height: 48, output: " + quoted((frames_ / "x.mp4").string()) + "}";
    const std::string folder = quoted(framesFolder());
    const std::string out = run_.run(encodeAll({
        "{}",
        "{folder: " + folder + ", fps: '30'" + rest,
        "{Folder: " + folder + ", fps: 30" + rest,
        "{folder: " + folder + ", fps: true" + rest,
        "{folder: " + quoted((frames_ / "no-pngs").string()) + ", fps: 30" + rest,
        "{folder: " + quoted((frames_ / "missing").string()) + ", fps: 30" + rest,
    }));
    const std::string missingOptions = "['rejected',true,'ImageSeqEncoder',1,'Missing options']";
    EXPECT_EQ(out, json("[" + missingOptions + "," + missingOptions + "," + missingOptions + "," + missingOptions +
                        ",['rejected',true,'ImageSeqEncoder',6,'No PNG frames found in folder'],") +
                       R"(["rejected",true,"FileManagerErrorDomain",2,"The folder “missing” doesn't exist."]])");
}

// Test that two requests at once each resolve with their own output path.
TEST_F(EncodeFromScriptTest, TwoRequestsAtOnceResolveWithTheirOwnPaths) {
    const std::string a = (frames_ / "a.mp4").string();
    const std::string b = (frames_ / "b.mov").string();
    const std::string base = "{folder: " + quoted(framesFolder()) + ", fps: 24, width: 64, height: 48, ";
    const std::string out = run_.run(encodeAll({base + "output: " + quoted(a) + "}",
                                                base + "output: " + quoted(b) + ", container: 'MOV'}"}));
    EXPECT_EQ(out, json("[['resolved','" + a + "'],['resolved','" + b + "']]"));
    EXPECT_EQ(marvolen::testing::probeVideo(a).majorBrand, "isom");
    EXPECT_EQ(marvolen::testing::probeVideo(b).majorBrand, "qt  ");
}

} // namespace
