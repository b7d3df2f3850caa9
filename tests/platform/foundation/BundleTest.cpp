#include "platform/foundation/Bundle.h"
#include "tests/support/ScopedMainBundle.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace marvolen::foundation;
namespace fs = std::filesystem;

namespace {

// A temporary package folder, removed with everything in it afterwards.
class BundleTest : public ::testing::Test {
protected:
    void write(const std::string& name, const std::string& contents) {
        std::ofstream(folder_ / name) << contents;
    }

    marvolen::testing::TempDir temp_;
    const fs::path folder_ = temp_.path();
};

// Test that only an existing regular file named exactly name.extension, directly in the package, is found.
TEST_F(BundleTest, URLForResourceFindsOnlyTheExactRegularFile) {
    write("main.jsbundle", "x");
    write("main.js", "x");
    write("other.jsbundle", "x");
    fs::create_directory(folder_ / "folder.jsbundle");
    fs::create_directory(folder_ / "sub");
    write("sub/inner.jsbundle", "x");
    write("README", "x");
    fs::create_symlink(folder_ / "main.jsbundle", folder_ / "link.jsbundle");
    fs::create_symlink(folder_ / "gone", folder_ / "dangling.jsbundle");
    const Bundle bundle = Bundle::atPath(folder_.string());

    const std::optional<Url> found = bundle.URLForResource("main", "jsbundle");
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(found->isFileURL());
    EXPECT_EQ(found->path(), (folder_ / "main.jsbundle").string());

    EXPECT_TRUE(bundle.URLForResource("link", "jsbundle").has_value());
    EXPECT_TRUE(bundle.URLForResource("README", "").has_value());

    struct Case {
        const char* name;
        const char* extension;
    };
    for (const Case& c : {Case{"main", "JSBUNDLE"}, Case{"Main", "jsbundle"}, Case{"main", ""}, Case{"main", "bundle"},
                          Case{"folder", "jsbundle"}, Case{"inner", "jsbundle"}, Case{"sub/inner", "jsbundle"},
                          Case{"dangling", "jsbundle"}, Case{"", "jsbundle"}, Case{"missing", "jsbundle"}}) {
        EXPECT_FALSE(bundle.URLForResource(c.name, c.extension).has_value()) << c.name << "." << c.extension;
    }
}

// Test that the lookup is made anew on every call: a resource added or removed later is seen.
TEST_F(BundleTest, URLForResourceLooksAgainOnEveryCall) {
    const Bundle bundle = Bundle::atPath(folder_.string());
    EXPECT_FALSE(bundle.URLForResource("main", "jsbundle"));
    write("main.jsbundle", "x");
    EXPECT_TRUE(bundle.URLForResource("main", "jsbundle"));
    fs::remove(folder_ / "main.jsbundle");
    EXPECT_FALSE(bundle.URLForResource("main", "jsbundle"));
}

// Test that the information file's keys are read, blanks trimmed, comments and odd lines skipped.
TEST_F(BundleTest, ReadsTheInformationFile) {
    write("Info.txt", "# comment\n\nCFBundleName = Marvolen\n  Key=a = b \nnot a pair\n= no key\n");
    const Bundle bundle = Bundle::atPath(folder_.string());
    EXPECT_EQ(bundle.objectForInfoDictionaryKey(Bundle::bundleNameKey), "Marvolen");
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("Key"), "a = b");
    EXPECT_EQ(bundle.infoDictionary().size(), 2u);
    EXPECT_FALSE(bundle.objectForInfoDictionaryKey("Missing"));

    EXPECT_TRUE(Bundle::atPath((folder_ / "none").string()).infoDictionary().empty());
}

// Test that the main bundle is the running executable's folder, and that a stand-in replaces it only
// for its lifetime.
TEST_F(BundleTest, MainBundleIsTheExecutablesFolder) {
    const std::string executableFolder = fs::read_symlink("/proc/self/exe").parent_path().string();
    EXPECT_EQ(Bundle::mainBundle().bundlePath(), executableFolder);
    EXPECT_EQ(&Bundle::mainBundle(), &Bundle::mainBundle());
    {
        const ScopedMainBundle standIn(Bundle::atPath(folder_.string()));
        EXPECT_EQ(Bundle::mainBundle().bundlePath(), folder_.string());
    }
    EXPECT_EQ(Bundle::mainBundle().bundlePath(), executableFolder);
}

} // namespace
