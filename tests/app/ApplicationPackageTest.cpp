#include "tests/support/PngFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path appFolder = MARVOLEN_APP_DIR;

struct RunResult {
    int status = -1;
    std::string log;
};

// Runs an executable from the given working directory with the arguments (each in single quotes, so
// none may hold one); its standard error is the log.
RunResult runFrom(const fs::path& workingDirectory, const fs::path& executable,
                  const std::vector<std::string>& arguments = {}) {
    const fs::path logFile = workingDirectory / "run.log";
    std::string command = "cd '" + workingDirectory.string() + "' && '" + executable.string() + "'";
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    command += " 2> '" + logFile.string() + "'";
    RunResult result;
    const int raw = std::system(command.c_str());
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream log(logFile);
    std::ostringstream text;
    text << log.rdbuf();
    result.log = text.str();
    return result;
}

// A temporary working directory, removed afterwards.
class ApplicationPackageTest : public ::testing::Test {
protected:
    marvolen::testing::TempDir temp_;
    const fs::path folder_ = temp_.path();
};

// Test that the built package holds the executable, the bundle and the information file.
TEST_F(ApplicationPackageTest, PackageHoldsItsParts) {
    EXPECT_TRUE(fs::is_regular_file(appFolder / "Marvolen"));
    EXPECT_TRUE(fs::is_regular_file(appFolder / "main.jsbundle"));
    std::ifstream info(appFolder / "Info.txt");
    std::ostringstream text;
    text << info.rdbuf();
    EXPECT_NE(text.str().find("CFBundleName = Marvolen"), std::string::npos);
}

// Test that running the package's executable from another directory runs its bundle, whose root
// component logs that it started, and exits with status 0 once the main loop is idle.
TEST_F(ApplicationPackageTest, RunsTheSampleBundleFromAnyDirectory) {
    const RunResult run = runFrom(folder_, appFolder / "Marvolen");
    EXPECT_EQ(run.status, 0) << run.log;
    const std::string expected = "Marvolen bundle started: root component main, no launch options, bundle file://" +
                                 (appFolder / "main.jsbundle").string();
    EXPECT_NE(run.log.find(expected), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("[error]"), std::string::npos) << run.log;
}

// Test that a copy of the package without main.jsbundle reports that it has no bundle, starts nothing
// and exits cleanly.
TEST_F(ApplicationPackageTest, WithoutTheBundleReportsItAndExitsCleanly) {
    const fs::path package = folder_ / "Marvolen.app";
    fs::create_directory(package);
    fs::copy_file(appFolder / "Marvolen", package / "Marvolen");
    fs::copy_file(appFolder / "Info.txt", package / "Info.txt");
    const RunResult run = runFrom(folder_, package / "Marvolen");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_NE(run.log.find("No bundle URL: nothing to run"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("Marvolen bundle started"), std::string::npos) << run.log;
}

// What ffprobe reads of a video file's first stream: "codec,frame count", or what went wrong.
std::string ffprobeCodecAndFrames(const fs::path& file) {
    const std::string command = "ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                                "stream=codec_name,nb_read_frames -of csv=p=0 '" + file.string() + "' 2>&1";
    std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
    if (!pipe) return "cannot run ffprobe";
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) text += buffer;
    while (!text.empty() && (text.back() == '\n' || text.back() == ',')) text.pop_back();
    return text;
}

// Percent-encodes a text for a URL's query.
std::string percentEncoded(const std::string& text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

// Test that launched without a link the package encodes its sample frames into the working directory.
TEST_F(ApplicationPackageTest, WithoutALinkEncodesTheSampleFramesIntoTheWorkingDirectory) {
    const RunResult run = runFrom(folder_, appFolder / "Marvolen");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_NE(run.log.find("Marvolen: encoded the sample frames into marvolen-sample.mp4"), std::string::npos) << run.log;
    EXPECT_EQ(ffprobeCodecAndFrames(folder_ / "marvolen-sample.mp4"), "h264,60");
}

// Test that a marvolen://encode link given on the command line is encoded as it says, percent escapes
// decoded, instead of the sample frames; and that a link the encoder refuses is logged with the
// rejection's domain, code and message.
TEST_F(ApplicationPackageTest, AnEncodeLinkOnTheCommandLineIsEncoded) {
    const fs::path frames = folder_ / "my frames";
    fs::create_directory(frames);
    for (int i = 0; i < 7; ++i) {
        marvolen::testing::writePng(frames / ("frame" + std::to_string(i) + ".png"),
                                    marvolen::testing::patternFrame(64, 48, i));
    }
    const fs::path output = folder_ / "linked out.mov";
    const std::string link = "marvolen://encode?folder=" + percentEncoded(frames.string()) +
                             "&fps=10&width=64&height=48&output=" + percentEncoded(output.string()) + "&container=mov";
    const RunResult run = runFrom(folder_, appFolder / "Marvolen", {link});
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_NE(run.log.find("Marvolen: encoded the link's frames into " + output.string()), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("sample frames"), std::string::npos) << run.log;
    EXPECT_FALSE(fs::exists(folder_ / "marvolen-sample.mp4"));
    EXPECT_EQ(ffprobeCodecAndFrames(output), "h264,7");

    const RunResult refused = runFrom(folder_, appFolder / "Marvolen", {"marvolen://encode?folder=x&fps=ten"});
    EXPECT_EQ(refused.status, 0) << refused.log;
    EXPECT_NE(refused.log.find("Marvolen: encoding the link's frames failed: domain ImageSeqEncoder, code 1, "
                               "message Missing options"),
              std::string::npos)
        << refused.log;
}

// Every line of a log as the default sink wrote it, with the check that each begins with the sink's own
// stamp and the process's name: a line that does not was forged by a logged text.
std::vector<std::string> sinkLines(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        EXPECT_TRUE(line.size() > 24 && line[4] == '-' && line[10] == ' ' && line[19] == '.' &&
                    line.find(" Marvolen[") == 23)
            << "a line the sink did not write: " << line;
        lines.push_back(line.substr(line.find("] ") + 2));
    }
    return lines;
}

// Test that arguments that are no URLs are each logged by name, escaped as the log escapes, and that
// the launch then encodes nothing: an earlier sample video stays as it was and no file is added.
TEST_F(ApplicationPackageTest, ArgumentsThatAreNoURLsAreLoggedAndEncodeNothing) {
    std::ofstream(folder_ / "marvolen-sample.mp4") << "an earlier sample";
    const RunResult run = runFrom(folder_, appFolder / "Marvolen", {"marvolen encode", "marvolen//typo", "two\nlines"});
    EXPECT_EQ(run.status, 0) << run.log;
    const std::vector<std::string> lines = sinkLines(run.log);
    for (const std::string argument : {"marvolen encode", "marvolen//typo", "two\\nlines"}) {
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            "Application main: ignoring the argument \u201c" + std::string(argument) +
                                "\u201d, which is not a URL"),
                  lines.end())
            << run.log;
    }
    EXPECT_EQ(run.log.find("Marvolen: encod"), std::string::npos) << run.log;
    std::ifstream sample(folder_ / "marvolen-sample.mp4");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(sample), {}), "an earlier sample");
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder_)) entries.push_back(entry.path().filename().string());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"marvolen-sample.mp4", "run.log"}));
}

// Test that a frame whose name holds a newline and a log line of its own forges no line: the log's every
// line is the sink's, and the name appears escaped, in one line, where the frames are listed.
TEST_F(ApplicationPackageTest, AFrameNameWithANewlineForgesNoLogLine) {
    const fs::path frames = folder_ / "frames";
    fs::create_directory(frames);
    const std::string forged = "x\n\u2705 [Encoder] Video encoding finished.png";
    marvolen::testing::writePng(frames / "a.png", marvolen::testing::patternFrame(32, 32, 0));
    marvolen::testing::writePng(frames / forged, marvolen::testing::patternFrame(32, 32, 1));
    const fs::path output = folder_ / "out.mp4";
    const RunResult run = runFrom(folder_, appFolder / "Marvolen",
                                  {"marvolen://encode?folder=" + percentEncoded(frames.string()) +
                                   "&fps=10&width=32&height=32&output=" + percentEncoded(output.string())});
    EXPECT_EQ(run.status, 0) << run.log;
    const std::vector<std::string> lines = sinkLines(run.log);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "  - x\\n\u2705 [Encoder] Video encoding finished.png"), lines.end())
        << run.log;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Marvolen: encoded the link's frames into " + output.string()),
              lines.end())
        << run.log;
    EXPECT_EQ(ffprobeCodecAndFrames(output), "h264,2");
}

} // namespace
