// The file a writer writes before it takes the output's name: unnamed where the file system can, a
// hidden file beside the output where it cannot (forced here, since the test folder can make unnamed
// files), and what each leaves on disk when committed, replaced, refused or abandoned.

#include "platform/media/internal/PartialFile.h"
#include "platform/media/WriterError.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace marvolen::media {
namespace {

using marvolen::testing::TempDir;
using Backing = PartialFile::Backing;

std::string contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::vector<std::string> sortedEntries(const TempDir& folder) {
    std::vector<std::string> names = folder.entries();
    std::sort(names.begin(), names.end());
    return names;
}

std::unique_ptr<PartialFile> makeFile(const std::string& path, Backing backing, const std::string& text) {
    auto created = PartialFile::create(path, backing);
    EXPECT_TRUE(created.ok()) << (created.ok() ? "" : created.error().localizedDescription());
    if (!created.ok()) return nullptr;
    std::unique_ptr<PartialFile> file = std::move(created).value();
    EXPECT_TRUE(file->write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()).ok());
    return file;
}

class PartialFileTest : public ::testing::TestWithParam<Backing> {
protected:
    // What the folder shows while the file is being written: nothing, or the one hidden file.
    std::size_t entriesWhileWriting() const { return GetParam() == Backing::Unnamed ? 0 : 1; }
    TempDir folder_;
};

// Test that the file shows in no listing while written (the hidden one as ".<name>.partial-…"), takes
// the output's name whole with a new file's permissions when committed, and leaves nothing else.
TEST_P(PartialFileTest, CommitGivesTheWholeFileItsName) {
    const std::string output = folder_.file("out.mp4");
    const mode_t mask = umask(022);
    umask(mask);
    auto file = makeFile(output, GetParam(), "whole");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->backing(), GetParam());
    ASSERT_EQ(folder_.entries().size(), entriesWhileWriting());
    if (GetParam() == Backing::Named) {
        EXPECT_EQ(folder_.entries()[0].rfind(".out.mp4.partial-", 0), 0u);
    }
    ASSERT_TRUE(file->commit().ok());
    file.reset();
    EXPECT_EQ(sortedEntries(folder_), std::vector<std::string>{"out.mp4"});
    EXPECT_EQ(contents(output), "whole");
    struct stat st {};
    ASSERT_EQ(stat(output.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

// Test that a file that appeared at the output meanwhile is replaced in one step by the whole file, and
// that a folder that appeared there is refused, left as it was, with nothing left beside it.
TEST_P(PartialFileTest, WhatAppearedAtTheOutputMeanwhile) {
    const std::string output = folder_.file("out.mp4");
    auto file = makeFile(output, GetParam(), "ours");
    ASSERT_TRUE(file);
    std::ofstream(output) << "theirs";
    ASSERT_TRUE(file->commit().ok());
    file.reset();
    EXPECT_EQ(sortedEntries(folder_), std::vector<std::string>{"out.mp4"});
    EXPECT_EQ(contents(output), "ours");

    const std::string taken = folder_.file("taken.mp4");
    file = makeFile(taken, GetParam(), "ours");
    ASSERT_TRUE(file);
    std::filesystem::create_directory(taken);
    std::ofstream(taken + "/inside") << "kept";
    const foundation::Result<void> committed = file->commit();
    ASSERT_FALSE(committed.ok());
    EXPECT_EQ(committed.error().code(), static_cast<int>(WriterErrorCode::WriteFailed));
    EXPECT_NE(committed.error().localizedDescription().find("Cannot move the finished file into place at “taken.mp4”"),
              std::string::npos)
        << committed.error().localizedDescription();
    file.reset();
    EXPECT_EQ(sortedEntries(folder_), (std::vector<std::string>{"out.mp4", "taken.mp4"}));
    EXPECT_EQ(contents(taken + "/inside"), "kept");
}

// Test that a file dropped uncommitted, or removed by an immediate end while still open, leaves nothing.
TEST_P(PartialFileTest, AbandonedFilesLeaveNothing) {
    auto dropped = makeFile(folder_.file("dropped.mp4"), GetParam(), "half");
    ASSERT_TRUE(dropped);
    dropped.reset();
    EXPECT_TRUE(folder_.entries().empty());

    auto open = makeFile(folder_.file("open.mp4"), GetParam(), "half");
    ASSERT_TRUE(open);
    PartialFile::removeEveryHiddenFileNow();
    EXPECT_TRUE(folder_.entries().empty());
    open.reset();
    EXPECT_TRUE(folder_.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Backings, PartialFileTest, ::testing::Values(Backing::Unnamed, Backing::Named),
                         [](const ::testing::TestParamInfo<Backing>& param) {
                             return param.param == Backing::Unnamed ? "Unnamed" : "Named";
                         });

// Test that a missing folder is refused with the same error whichever kind of file was asked for.
TEST(PartialFileErrors, MissingFolder) {
    TempDir folder;
    for (const Backing backing : {Backing::Unnamed, Backing::Named}) {
        auto created = PartialFile::create(folder.file("gone/out.mp4"), backing);
        ASSERT_FALSE(created.ok());
        EXPECT_EQ(created.error().code(), static_cast<int>(WriterErrorCode::CannotCreateFile));
        EXPECT_EQ(created.error().localizedDescription(),
                  "Cannot create the file “out.mp4” in the folder “gone”: the folder doesn't exist.");
        EXPECT_EQ(created.error().cause(),
                  (foundation::Error::Cause{foundation::Error::Cause::Library::Posix, ENOENT}));
    }
}

} // namespace
} // namespace marvolen::media
