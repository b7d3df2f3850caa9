#include "platform/graphics/ImageSize.h"

#include "tests/support/PngFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace marvolen::graphics {
namespace {

using testing::PngKind;
using testing::TempDir;

std::vector<std::uint8_t> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Test that the size is read from the header of every stored form, and of a file whose pixel data is
// cut off (the header alone decides).
TEST(ImageSizeOfFile, ReadsTheHeaderOfEveryForm) {
    TempDir dir;
    const testing::RgbaImage image = testing::patternFrame(37, 11, 2);
    testing::writePng(dir / "rgba.png", image);
    testing::writePng(dir / "rgb.png", image, true);
    testing::writePngAs(dir / "grey.png", image, PngKind::Grey8);
    testing::writePngAs(dir / "rgb16.png", image, PngKind::Rgb16);
    testing::writePngAs(dir / "interlaced.png", image, PngKind::Interlaced);
    std::vector<std::uint8_t> cut = bytesOf(dir.file("rgba.png"));
    cut.resize(cut.size() / 2);
    dir.write("cut.png", cut);
    for (const char* name : {"rgba.png", "rgb.png", "grey.png", "rgb16.png", "interlaced.png", "cut.png"}) {
        const std::optional<PixelSize> size = imageSizeOfFile(dir.file(name));
        ASSERT_TRUE(size) << name;
        EXPECT_EQ(size->width, 37u) << name;
        EXPECT_EQ(size->height, 11u) << name;
    }
}

// Test that files without a readable PNG header have no size: missing, a folder, text, a header cut
// short, a header whose width is zero.
TEST(ImageSizeOfFile, NoSizeWithoutAValidHeader) {
    TempDir dir;
    testing::writePng(dir / "good.png", testing::patternFrame(4, 4, 0));
    const std::vector<std::uint8_t> good = bytesOf(dir.file("good.png"));
    std::filesystem::create_directory(dir / "folder.png");
    dir.write("text.png", {'h', 'e', 'l', 'l', 'o'});
    dir.write("short.png", std::vector<std::uint8_t>(good.begin(), good.begin() + 20));
    std::vector<std::uint8_t> zeroWidth = good;
    std::fill(zeroWidth.begin() + 16, zeroWidth.begin() + 20, 0); // the header's width
    dir.write("zero.png", zeroWidth);
    for (const char* name : {"missing.png", "folder.png", "text.png", "short.png", "zero.png"}) {
        EXPECT_FALSE(imageSizeOfFile(dir.file(name))) << name;
    }
}

} // namespace
} // namespace marvolen::graphics
