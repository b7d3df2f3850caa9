#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path appFolder = MARVOLEN_APP_DIR;

struct RunResult {
    int status = -1;
    std::string log;
};

// Runs an executable from the given working directory with no arguments; its standard error is the log.
RunResult runFrom(const fs::path& workingDirectory, const fs::path& executable) {
    const fs::path logFile = workingDirectory / "run.log";
    const std::string command = "cd '" + workingDirectory.string() + "' && '" + executable.string() + "' 2> '" +
                                logFile.string() + "'";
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
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "app-package-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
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

} // namespace
