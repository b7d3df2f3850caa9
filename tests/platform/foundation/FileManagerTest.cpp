#include "platform/foundation/FileManager.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

using marvolen::foundation::Error;
using marvolen::foundation::FileManager;
using marvolen::foundation::NSLocalizedDescriptionKey;
namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with everything in it afterwards.
class FileManagerTest : public testing::Test {
protected:

    std::string path(const std::string& name) const { return (root_ / name).string(); }
    std::string makeFile(const std::string& name) const {
        std::ofstream(root_ / name) << "x";
        return path(name);
    }
    std::string makeFolder(const std::string& name) const {
        fs::create_directory(root_ / name);
        return path(name);
    }

    marvolen::testing::TempDir temp_;
    const fs::path root_ = temp_.path();
};

// Test that removing a file deletes it.
TEST_F(FileManagerTest, RemoveItemDeletesAFile) {
    const std::string file = makeFile("out.mp4");
    const auto result = FileManager::removeItem(file);
    EXPECT_TRUE(result.ok());
    EXPECT_FALSE(fs::exists(file));
}

// Test that removing a symbolic link deletes the link and leaves its target alone.
TEST_F(FileManagerTest, RemoveItemDeletesTheLinkNotTheTarget) {
    const std::string target = makeFile("target.mp4");
    const std::string link = path("link.mp4");
    fs::create_symlink(target, link);

    EXPECT_TRUE(FileManager::removeItem(link).ok());
    EXPECT_EQ(fs::symlink_status(link).type(), fs::file_type::not_found);
    EXPECT_TRUE(fs::exists(target));
}

// Test that a missing item is an error with ENOENT (as code and as cause) and the path, not a silent
// success.
TEST_F(FileManagerTest, RemoveItemOfAMissingPathFails) {
    const std::string missing = path("missing.mp4");
    const auto result = FileManager::removeItem(missing);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().domain(), FileManager::errorDomain);
    EXPECT_EQ(result.error().code(), ENOENT);
    EXPECT_EQ(result.error().cause(), (Error::Cause{Error::Cause::Library::Posix, ENOENT}));
    EXPECT_EQ(result.error().userInfo().at(std::string(FileManager::filePathKey)), missing);
    EXPECT_NE(result.error().localizedDescription().find("\u201cmissing.mp4\u201d"), std::string::npos);
}

// Test that a folder, even an empty one, is left in place and answered with EISDIR.
TEST_F(FileManagerTest, RemoveItemLeavesAFolderInPlace) {
    const std::string folder = makeFolder("frames");
    makeFile("frames/1.png");
    const auto result = FileManager::removeItem(folder);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code(), EISDIR);
    EXPECT_TRUE(fs::exists(path("frames/1.png")));

    const std::string empty = makeFolder("empty");
    EXPECT_EQ(FileManager::removeItem(empty).error().code(), EISDIR);
    EXPECT_TRUE(fs::is_directory(empty));
}

// Test that a named pipe, a socket and a device are left in place and answered with ENOTSUP.
TEST_F(FileManagerTest, RemoveItemLeavesPipesSocketsAndDevicesInPlace) {
    const std::string fifo = path("pipe.mp4");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketPath = path("socket.mp4");
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(fd);
    std::vector<std::string> nodes = {fifo, socketPath};
    const std::string device = path("null.mp4");
    if (mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) nodes.push_back(device); // as /dev/null

    for (const std::string& node : nodes) {
        const auto result = FileManager::removeItem(node);
        ASSERT_FALSE(result.ok()) << node;
        EXPECT_EQ(result.error().code(), ENOTSUP) << node;
        EXPECT_EQ(result.error().localizedDescription(),
                  "The item \u201c" + fs::path(node).filename().string() + "\u201d is not a file or a link and was not removed.");
        EXPECT_NE(fs::symlink_status(node).type(), fs::file_type::not_found) << node;
    }
}

// Test that existence follows symbolic links and reports whether the item is a folder.
TEST_F(FileManagerTest, FileExistsFollowsLinks) {
    const std::string file = makeFile("a.png");
    const std::string folder = makeFolder("frames");
    fs::create_symlink(folder, path("folder-link"));
    fs::create_symlink(path("gone"), path("dangling"));

    struct Case {
        std::string path;
        bool exists;
        bool isDirectory;
    };
    const std::vector<Case> cases = {
        {file, true, false},
        {folder, true, true},
        {path("folder-link"), true, true},
        {path("dangling"), false, false},
        {path("missing"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileManager::fileExists(c.path), c.exists);
        bool isDirectory = false;
        EXPECT_EQ(FileManager::fileExists(c.path, isDirectory), c.exists);
        EXPECT_EQ(isDirectory, c.isDirectory);
    }
}

// Test that a listing holds the entries' names only, without "." and "..", stray entries included.
TEST_F(FileManagerTest, ContentsOfDirectoryListsNames) {
    const std::string folder = makeFolder("frames");
    makeFile("frames/1.png");
    makeFile("frames/.hidden");
    makeFile("frames/with blank%.png");
    makeFolder("frames/sub");

    auto names = FileManager::contentsOfDirectory(folder);
    ASSERT_TRUE(names.ok());
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names, (std::vector<std::string>{".hidden", "1.png", "sub", "with blank%.png"}));

    const auto empty = FileManager::contentsOfDirectory(makeFolder("empty"));
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->empty());
}

// Test that listing a missing folder gives the file manager's error with a message naming the folder.
TEST_F(FileManagerTest, ContentsOfMissingDirectoryFails) {
    const std::string missing = path("frames");
    const auto result = FileManager::contentsOfDirectory(missing);
    ASSERT_FALSE(result.ok());
    const auto& error = result.error();
    EXPECT_EQ(error.domain(), FileManager::errorDomain);
    EXPECT_EQ(error.code(), ENOENT);
    EXPECT_EQ(error.cause(), (Error::Cause{Error::Cause::Library::Posix, ENOENT}));
    EXPECT_EQ(error.localizedDescription(), "The folder \u201c" "frames" "\u201d doesn't exist.");
    EXPECT_EQ(error.userInfo().at(std::string(NSLocalizedDescriptionKey)), error.localizedDescription());
    EXPECT_EQ(error.userInfo().at(std::string(FileManager::filePathKey)), missing);

    // A trailing "/" does not change the name in the message.
    EXPECT_EQ(FileManager::contentsOfDirectory(missing + "/").error().localizedDescription(),
              error.localizedDescription());
}

// Test that listing a file is ENOTDIR.
TEST_F(FileManagerTest, ContentsOfAFileFails) {
    const auto result = FileManager::contentsOfDirectory(makeFile("a.png"));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code(), ENOTDIR);
    EXPECT_EQ(result.error().domain(), FileManager::errorDomain);
}

// Test that an unreadable folder is EACCES.
TEST_F(FileManagerTest, ContentsOfUnreadableDirectoryFails) {
    const std::string locked = makeFolder("locked");
    fs::permissions(locked, fs::perms::none);
    if (access(locked.c_str(), R_OK) == 0) {
        GTEST_SKIP() << "permission bits do not restrict this user (running as root?)";
    }
    const auto result = FileManager::contentsOfDirectory(locked);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code(), EACCES);
    EXPECT_EQ(result.error().userInfo().at(std::string(FileManager::filePathKey)), locked);
}

// Test that the last component is taken away as callers expect, the root staying the root.
TEST(FileManagerPathTest, PathByDeletingLastPathComponent) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/a/b.mp4", "/a"}, {"/b.mp4", "/"},     {"b.mp4", ""},     {"/a/b/", "/a"}, {"/", "/"},
        {"a/b.mp4", "a"},   {"/a/b/c.mp4", "/a/b"}, {"", ""},      {"//", "/"},      {"/a//b", "/a"},
    };
    for (const auto& [path, parent] : cases) {
        EXPECT_EQ(FileManager::pathByDeletingLastPathComponent(path), parent) << "path \"" << path << '"';
    }
}

} // namespace
