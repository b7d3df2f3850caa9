// Hostile input for "encode", row by row, through the module call path as a script would call it. Each row
// states the exact outcome: the resolved output path and the decoded frames, or the error's domain, code and
// message. After every row no hidden partial file is left anywhere in the row's folders, and after a
// failure the output path holds exactly what it held before (nothing, or the folder or frame that stood in
// the way).

#include "modules/image-sequence-encoder/ExpoImageSequenceEncoderModule.h"
#include "platform/foundation/Log.h"
#include "platform/modules-core/ModuleCall.h"
#include "tests/support/PngFixture.h"
#include "tests/support/ScopedLogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/FrameColour.h"
#include "tests/support/VideoProbe.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <sstream>

namespace marvolen::encoder {
namespace {

namespace fs = std::filesystem;
using modules::Value;
using modules::ValueMap;
using testing::nearColour;
using testing::PngKind;
using testing::RgbaImage;
using testing::TempDir;

using Rgb = std::array<int, 3>;

constexpr std::string_view encoderDomain = "ImageSeqEncoder";
constexpr std::string_view writerDomain = "AssetWriterErrorDomain";
constexpr std::string_view fileManagerDomain = "FileManagerErrorDomain";
constexpr std::int64_t missingOptions = 1;
constexpr std::int64_t frameLoadFailed = 3;
constexpr std::int64_t noPngFrames = 6;
// Writer codes (platform/media/WriterError.h).
constexpr std::int64_t outputExists = 2;
constexpr std::int64_t cannotCreateFile = 3;
constexpr std::int64_t invalidFrameSize = 4;
constexpr std::int64_t invalidTime = 6;
constexpr std::int64_t writeFailed = 9;

// The frame size of most rows: small, so that each row encodes in milliseconds.
constexpr int side = 32;
// Stray entries of the crowded folder.
constexpr int strayEntries = 3000;
// The nearly full file system: its size, and the room left on it once the filler is written.
constexpr std::size_t smallFileSystemBytes = 2u << 20;
constexpr std::size_t roomLeftBytes = 96u << 10;
// The file-size limit of the process in the row that stands in for a full disk.
constexpr rlim_t fileSizeLimit = 64u << 10;
// Noise frames that x264 cannot squeeze below either limit: about 10 KiB a frame or more.
constexpr int noiseFrames = 30;
constexpr std::uint32_t noiseSide = 160;

foundation::Result<Value> callEncode(const ValueMap& options) {
    const ExpoImageSequenceEncoderModule module{std::weak_ptr<modules::AppContext>{}};
    const modules::ModuleDefinition definition = module.definition();
    return modules::callAsyncFunctionAndWait(*definition.findAsyncFunction("encode"), {Value(options)});
}

ValueMap options(const fs::path& folder, double fps, double width, double height, const fs::path& output) {
    return ValueMap{
        {"folder", folder.string()}, {"fps", fps}, {"width", width}, {"height", height}, {"output", output.string()}};
}

// What a row expects. frames >= 0: success with that many frames, frame k at k/fps, and frame k of a
// path listed in colours shows that colour in its centre. Otherwise: the error.
struct Expected {
    int frames = -1;
    std::map<std::string, Rgb> colours; // by frame path, as the log's "Processing frame" lines name them
    std::string domain;
    std::int64_t code = 0;
    std::string message;
};

Expected frames(int count, std::map<std::string, Rgb> colours = {}) { return {count, std::move(colours), {}, 0, {}}; }
Expected error(std::string_view domain, std::int64_t code, std::string message) {
    return {-1, {}, std::string(domain), code, std::move(message)};
}

struct Row {
    ValueMap options;
    Expected expected;
    std::string skip;                                                  // non-empty: why the row cannot run here
    std::function<void(const std::vector<std::string>& log)> checkLog; // further checks of the log lines
    std::vector<std::function<void()>> cleanups;                       // run before the folder is removed, last first
};

// Runs a row's cleanups when the test ends, before its folder goes.
struct CleanupRunner {
    Row& row;
    ~CleanupRunner() {
        for (auto it = row.cleanups.rbegin(); it != row.cleanups.rend(); ++it) (*it)();
    }
};

struct HostileCase {
    std::string name;
    std::function<Row(const TempDir&)> setUp;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

// ---- fixtures ----------------------------------------------------------------------------------------

RgbaImage solid(Rgb c, std::uint32_t w = 16, std::uint32_t h = 16) {
    return RgbaImage::filled(w, h, static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]),
                             static_cast<std::uint8_t>(c[2]));
}

constexpr std::array<Rgb, 6> palette = {
    {{220, 30, 30}, {30, 200, 40}, {40, 50, 220}, {230, 210, 40}, {200, 40, 200}, {40, 200, 200}}};

std::string str(const fs::path& p) { return p.string(); }

// count solid frames frame0.png, frame1.png ... in folder, their colours recorded by path.
std::map<std::string, Rgb> writeSolidFrames(const fs::path& folder, int count) {
    fs::create_directories(folder);
    std::map<std::string, Rgb> colours;
    for (int i = 0; i < count; ++i) {
        const fs::path path = folder / ("frame" + std::to_string(i) + ".png");
        testing::writePng(path, solid(palette[i % palette.size()]), true);
        colours[str(path)] = palette[i % palette.size()];
    }
    return colours;
}

RgbaImage noise(std::uint32_t w, std::uint32_t h, unsigned seed) {
    std::mt19937 generator(seed);
    RgbaImage image = RgbaImage::filled(w, h, 0, 0, 0);
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        const std::uint32_t bits = generator();
        image.pixels[i] = static_cast<std::uint8_t>(bits);
        image.pixels[i + 1] = static_cast<std::uint8_t>(bits >> 8);
        image.pixels[i + 2] = static_cast<std::uint8_t>(bits >> 16);
    }
    return image;
}

void writeNoiseFrames(const fs::path& folder) {
    fs::create_directories(folder);
    for (int i = 0; i < noiseFrames; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "n%02d.png", i);
        testing::writePng(folder / name, noise(noiseSide, noiseSide, static_cast<unsigned>(i)), true);
    }
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeAll(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A row with frames f/frame0.png... and the output o.mp4, for rows that vary fps, size or one frame.
Row plainRow(const TempDir& d, int count, double fps, double w, double h, Expected expected) {
    Row row;
    row.options = options(d / "f", fps, w, h, d / "o.mp4");
    row.expected = std::move(expected);
    (void)writeSolidFrames(d / "f", count);
    return row;
}

Row successRow(const TempDir& d, int count, double fps, double w = side, double h = side) {
    Row row;
    row.options = options(d / "f", fps, w, h, d / "o.mp4");
    row.expected = frames(count, writeSolidFrames(d / "f", count));
    return row;
}

// A frame that fails to load, second of three, so that the failure comes after a frame was appended.
Row badFrameRow(const TempDir& d, const std::function<void(const fs::path&)>& spoil) {
    Row row = plainRow(d, 3, 30, side, side, {});
    spoil(d / "f" / "frame1.png");
    row.expected = error(encoderDomain, frameLoadFailed, "Failed to load frame at " + str(d / "f" / "frame1.png"));
    return row;
}

// A row of one frame stored in a given form, followed by a plain one.
Row kindRow(const TempDir& d, const RgbaImage& image, PngKind kind, Rgb shown) {
    Row row;
    fs::create_directories(d / "f");
    testing::writePngAs(d / "f" / "a.png", image, kind);
    testing::writePng(d / "f" / "b.png", solid(palette[2]), true);
    row.options = options(d / "f", 30, side, side, d / "o.mp4");
    row.expected = frames(2, {{str(d / "f" / "a.png"), shown}, {str(d / "f" / "b.png"), palette[2]}});
    return row;
}

// A frame of the given size, in one colour, between two plain frames; each frame shows its colour.
Row hugeFrameRow(const TempDir& d, std::uint32_t w, std::uint32_t h) {
    fs::create_directories(d / "f");
    testing::writePng(d / "f" / "a.png", solid(palette[0]), true);
    testing::writePng(d / "f" / "b.png", solid(palette[3], w, h), true);
    testing::writePng(d / "f" / "c.png", solid(palette[2]), true);
    Row row;
    row.options = options(d / "f", 30, side, side, d / "o.mp4");
    row.expected = frames(3, {{str(d / "f" / "a.png"), palette[0]},
                              {str(d / "f" / "b.png"), palette[3]},
                              {str(d / "f" / "c.png"), palette[2]}});
    return row;
}

// Changes a folder's mode, restores it at the end, and answers why the row cannot run when the mode
// does not stop this process (root passes any mode).
std::string restrictFolder(Row& row, const fs::path& folder, fs::perms mode, bool forWriting) {
    fs::permissions(folder, mode);
    row.cleanups.push_back([folder] { fs::permissions(folder, fs::perms::owner_all); });
    bool stopped = false;
    if (forWriting) {
        const fs::path probe = folder / "probe";
        if (FILE* f = std::fopen(probe.c_str(), "w")) {
            std::fclose(f);
            fs::remove(probe);
        } else {
            stopped = errno == EACCES;
        }
    } else if (DIR* dir = opendir(folder.c_str())) {
        closedir(dir);
    } else {
        stopped = errno == EACCES;
    }
    return stopped ? std::string()
                   : "this process is not held back by permission bits (running as root), so a folder of mode " +
                         std::string(forWriting ? "555" : "000") + " stops nothing";
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

constexpr std::string_view processingPrefix = "🟢 [Encoder] Processing frame: ";

std::vector<std::string> processedPaths(const std::vector<std::string>& lines) {
    std::vector<std::string> paths;
    for (const std::string& line : lines) {
        if (line.starts_with(processingPrefix)) paths.push_back(line.substr(processingPrefix.size()));
    }
    return paths;
}

// What stands at a path: nothing, a folder (with its entries) or a file (with its bytes), links not followed.
std::string snapshot(const fs::path& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return "nothing";
    if (S_ISLNK(st.st_mode)) return "link to " + fs::read_symlink(path).string();
    if (S_ISDIR(st.st_mode)) {
        std::string entries = "folder:";
        for (const auto& e : fs::directory_iterator(path)) entries += " " + e.path().filename().string();
        return entries;
    }
    if (!S_ISREG(st.st_mode)) { // never opened: opening a pipe would wait for a writer
        return "node of mode " + std::to_string(st.st_mode) + ", inode " + std::to_string(st.st_ino);
    }
    return "file of " + std::to_string(st.st_size) + " bytes, hash " +
           std::to_string(std::hash<std::string>{}(readAll(path)));
}

std::vector<std::string> partialFiles(const fs::path& root) {
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->path().filename().string().find(".partial-") != std::string::npos) found.push_back(it->path());
    }
    return found;
}

// What stands at every path under root but one, links not followed.
std::map<std::string, std::string> treeSnapshot(const fs::path& root, const fs::path& except) {
    std::map<std::string, std::string> tree;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        if (it->path() != except) tree[it->path().string()] = snapshot(it->path());
    }
    return tree;
}

// Adds to the row's checks that nothing under the row's folder but the output changed.
void expectNothingElseChanges(Row& row, const TempDir& d) {
    // An output text that ends in "/" names no entry, so the whole tree is compared.
    const fs::path output = *row.options.at("output").asString();
    row.checkLog = [root = d.path(), output, before = treeSnapshot(d.path(), output),
                    more = std::move(row.checkLog)](const std::vector<std::string>& lines) {
        EXPECT_EQ(treeSnapshot(root, output), before) << "a file other than the output changed";
        if (more) more(lines);
    };
}

// A request whose output path holds a node made by make (a pipe, a socket, a device): it is refused and
// the node stays, untouched.
Row nodeAtOutputRow(const TempDir& d, const std::function<std::string(const fs::path&)>& make,
                     const std::string& kind) {
    Row row = plainRow(d, 2, 30, side, side, {});
    row.skip = make(d / "o.mp4");
    row.expected = error(writerDomain, outputExists, "Cannot write the file \u201co.mp4\u201d: it is " + kind + ".");
    row.checkLog = [](const std::vector<std::string>& lines) {
        EXPECT_TRUE(contains(lines, "🟢 [Encoder] Output file already exists — deleting."));
    };
    expectNothingElseChanges(row, d);
    return row;
}

// A request whose output ends in "/": refused before anything is touched, and the same a second time.
Row slashedOutputRow(const TempDir& d, const std::string& slashes) {
    Row row = plainRow(d, 2, 30, side, side, {});
    row.options["output"] = str(d / "o.mp4") + slashes;
    row.expected = error(writerDomain, cannotCreateFile,
                         "Cannot create the file \u201co.mp4" + slashes +
                             "\u201d: a path that ends in \u201c/\u201d names a folder.");
    row.checkLog = [options = row.options, e = row.expected](const std::vector<std::string>& lines) {
        EXPECT_FALSE(contains(lines, "🟢 [Encoder] No pre-existing output file."));
        const foundation::Result<Value> again = callEncode(options);
        ASSERT_FALSE(again) << "resolved with " << *again.value().asString();
        EXPECT_EQ(again.error().domain(), e.domain);
        EXPECT_EQ(again.error().code(), e.code);
        EXPECT_EQ(again.error().localizedDescription(), e.message);
    };
    expectNothingElseChanges(row, d);
    return row;
}

// Flips the checksum of the frame's first IDAT chunk, leaving its data intact.
void spoilImageDataChecksum(const fs::path& png) {
    std::string bytes = readAll(png);
    const std::size_t type = bytes.find("IDAT");
    ASSERT_NE(type, std::string::npos);
    std::uint32_t length = 0;
    for (std::size_t i = type - 4; i < type; ++i) length = length << 8 | static_cast<std::uint8_t>(bytes[i]);
    bytes[type + 4 + length] = static_cast<char>(~bytes[type + 4 + length]);
    writeAll(png, bytes);
}

// ---- the test ------------------------------------------------------------------------------------------

class HostileInputTest : public ::testing::TestWithParam<HostileCase> {};

// Test that each hostile request ends with exactly its stated outcome and leaves nothing half-written.
TEST_P(HostileInputTest, EndsWithItsStatedOutcome) {
    TempDir dir;
    Row row = GetParam().setUp(dir);
    CleanupRunner cleanup{row};
    if (!row.skip.empty()) GTEST_SKIP() << row.skip;

    // A request without an output names no path: its snapshot is "nothing" before and after.
    const auto outputOption = row.options.find("output");
    const std::string output = outputOption == row.options.end() ? std::string() : *outputOption->second.asString();
    const std::string before = snapshot(output);
    foundation::ScopedLogCapture capture;
    const foundation::Result<Value> result = callEncode(row.options);
    const std::vector<std::string> lines = capture.lines();
    const Expected& e = row.expected;

    if (e.frames >= 0) {
        ASSERT_TRUE(result) << result.error().domain() << " " << result.error().code() << ": "
                            << result.error().localizedDescription();
        ASSERT_EQ(*result.value().asString(), output);
        const testing::VideoInfo video = testing::probeVideo(output);
        ASSERT_EQ(video.frames.size(), static_cast<std::size_t>(e.frames));
        const double fps = *row.options.at("fps").asNumber();
        const std::vector<std::string> paths = processedPaths(lines);
        ASSERT_EQ(paths.size(), video.frames.size());
        for (std::size_t k = 0; k < video.frames.size(); ++k) {
            const testing::DecodedFrame& f = video.frames[k];
            EXPECT_TRUE(f.isAt(static_cast<std::int64_t>(k), static_cast<std::int64_t>(fps)))
                << "frame " << k << " at " << f.seconds() << " s";
            if (const auto c = e.colours.find(paths[k]); c != e.colours.end()) {
                EXPECT_TRUE(nearColour(f, video.width / 2, video.height / 2, c->second))
                    << "frame " << k << " " << paths[k];
            }
        }
    } else {
        ASSERT_FALSE(result) << "resolved with " << *result.value().asString();
        EXPECT_EQ(result.error().domain(), e.domain);
        EXPECT_EQ(result.error().code(), e.code);
        EXPECT_EQ(result.error().localizedDescription(), e.message);
        EXPECT_EQ(snapshot(output), before) << "the output path changed although the request failed";
    }
    EXPECT_EQ(partialFiles(dir.path()), std::vector<std::string>{});
    if (row.checkLog) row.checkLog(lines);
}

// ---- the rows --------------------------------------------------------------------------------------------

// A text holding a NUL would name the file before the NUL: it is refused before anything is logged.
Row nulRow(const TempDir& d, const std::string& key, const std::string& text) {
    Row row = plainRow(d, 2, 30, side, side, error(encoderDomain, missingOptions, "Missing options"));
    writeAll(d / "keep", "the bytes of keep");
    row.options[key] = text;
    row.checkLog = [](const std::vector<std::string>& lines) { EXPECT_EQ(lines, std::vector<std::string>{}); };
    return row;
}

const HostileCase optionRows[] = {
    {"NoOptions",
     [](const TempDir&) {
         Row row;
         row.expected = error(encoderDomain, missingOptions, "Missing options");
         row.checkLog = [](const std::vector<std::string>& lines) { EXPECT_EQ(lines, std::vector<std::string>{}); };
         return row;
     }},
};

const HostileCase folderRows[] = {
    {"EmptyFolder",
     [](const TempDir& d) {
         fs::create_directories(d / "f");
         Row row;
         row.options = options(d / "f", 30, side, side, d / "o.mp4");
         row.expected = error(encoderDomain, noPngFrames, "No PNG frames found in folder");
         return row;
     }},
    // Only names that end in ".png" are frames: another extension and another case are not.
    {"OnlyOtherNames",
     [](const TempDir& d) {
         fs::create_directories(d / "f");
         writeAll(d / "f" / "a.jpg", "x");
         testing::writePng(d / "f" / "A.PNG", solid(palette[0]), true);
         Row row;
         row.options = options(d / "f", 30, side, side, d / "o.mp4");
         row.expected = error(encoderDomain, noPngFrames, "No PNG frames found in folder");
         return row;
     }},
    {"SubfolderNamedPng",
     [](const TempDir& d) {
         fs::create_directories(d / "f" / "clip.png");
         Row row;
         row.options = options(d / "f", 30, side, side, d / "o.mp4");
         row.expected = error(encoderDomain, frameLoadFailed, "Failed to load frame at " + str(d / "f" / "clip.png"));
         return row;
     }},
    {"MissingFolder",
     [](const TempDir& d) {
         Row row;
         row.options = options(d / "frames", 30, side, side, d / "o.mp4");
         row.expected = error(fileManagerDomain, ENOENT, "The folder \u201cframes\u201d doesn't exist.");
         return row;
     }},
    {"UnreadableFolder",
     [](const TempDir& d) {
         Row row = plainRow(d, 2, 30, side, side,
                            error(fileManagerDomain, EACCES,
                                  "You don't have permission to view the contents of the folder \u201cf\u201d."));
         row.skip = restrictFolder(row, d / "f", fs::perms::none, false);
         return row;
     }},
    {"FolderIsAFile",
     [](const TempDir& d) {
         Row row;
         writeAll(d / "frames", "not a folder");
         row.options = options(d / "frames", 30, side, side, d / "o.mp4");
         row.expected = error(fileManagerDomain, ENOTDIR, "The item \u201cframes\u201d isn't a folder.");
         return row;
     }},
    {"ThousandsOfStrayEntries",
     [](const TempDir& d) {
         Row row = successRow(d, 3, 30);
         for (int i = 0; i < strayEntries; ++i) writeAll(d / "f" / ("stray" + std::to_string(i) + ".txt"), "x");
         row.checkLog = [](const std::vector<std::string>& lines) {
             EXPECT_TRUE(contains(lines, "🟢 [Encoder] Found " + std::to_string(strayEntries + 3) + " files:"));
         };
         return row;
     }},
    {"SymbolicLinksToFramesAreFollowed",
     [](const TempDir& d) {
         fs::create_directories(d / "elsewhere");
         fs::create_directories(d / "f");
         testing::writePng(d / "elsewhere" / "red.png", solid(palette[0]), true);
         testing::writePng(d / "elsewhere" / "green.png", solid(palette[1]), true);
         testing::writePng(d / "f" / "c.png", solid(palette[2]), true);
         fs::create_symlink(d / "elsewhere" / "red.png", d / "f" / "a.png"); // absolute
         fs::create_symlink("../elsewhere/green.png", d / "f" / "b.png");    // relative
         Row row;
         row.options = options(d / "f", 30, side, side, d / "o.mp4");
         row.expected = frames(3, {{str(d / "f" / "a.png"), palette[0]},
                                   {str(d / "f" / "b.png"), palette[1]},
                                   {str(d / "f" / "c.png"), palette[2]}});
         return row;
     }},
    {"LinkLoopNamedPng",
     [](const TempDir& d) {
         Row row = plainRow(d, 1, 30, side, side, {});
         fs::create_symlink("loop.png", d / "f" / "loop.png");
         row.expected = error(encoderDomain, frameLoadFailed, "Failed to load frame at " + str(d / "f" / "loop.png"));
         return row;
     }},
    {"FolderWithANul", [](const TempDir& d) { return nulRow(d, "folder", str(d / "f") + std::string("\0x", 2)); }},
    {"NamesWithPercentBlanksNewlinesAndNonUtf8Bytes",
     [](const TempDir& d) {
         const std::array<std::string, 4> names = {"100%d %s%n.png", "two  words .png", "new\nline.png",
                                                   "\xff\xfe\x80.png"};
         fs::create_directories(d / "f");
         Row row;
         std::map<std::string, Rgb> colours;
         for (std::size_t i = 0; i < names.size(); ++i) {
             testing::writePng(d / "f" / names[i], solid(palette[i]), true);
             colours[str(d / "f") + "/" + names[i]] = palette[i];
         }
         row.options = options(d / "f", 30, side, side, d / "o.mp4");
         row.expected = frames(4, colours);
         row.checkLog = [names, folder = str(d / "f")](const std::vector<std::string>& lines) {
             for (const std::string& name : names) {
                 EXPECT_TRUE(contains(lines, "  - " + name)) << name;
                 EXPECT_TRUE(contains(lines, std::string(processingPrefix) + folder + "/" + name)) << name;
             }
         };
         return row;
     }},
    {"NamesTheCollationTiesGoInByteOrder",
     [](const TempDir& d) {
         // Equal by numeric collation; the listing's order, which the file system decides, does not count.
         const std::array<std::string, 3> names = {"1.png", "01.png", "001.png"};
         fs::create_directories(d / "f");
         std::map<std::string, Rgb> colours;
         for (std::size_t i = 0; i < names.size(); ++i) {
             testing::writePng(d / "f" / names[i], solid(palette[i]), true);
             colours[str(d / "f" / names[i])] = palette[i];
         }
         Row row;
         row.options = options(d / "f", 30, side, side, d / "o.mp4");
         row.expected = frames(3, colours);
         row.checkLog = [folder = d / "f"](const std::vector<std::string>& lines) {
             EXPECT_EQ(processedPaths(lines),
                       (std::vector<std::string>{str(folder / "001.png"), str(folder / "01.png"), str(folder / "1.png")}));
         };
         expectNothingElseChanges(row, d);
         return row;
     }},
};

const HostileCase pngRows[] = {
    {"TruncatedPng",
     [](const TempDir& d) {
         return badFrameRow(d, [](const fs::path& p) {
             const std::string bytes = readAll(p);
             writeAll(p, bytes.substr(0, bytes.size() / 2));
         });
     }},
    {"CorruptPng",
     [](const TempDir& d) {
         return badFrameRow(d, [](const fs::path& p) {
             std::string bytes = readAll(p);
             for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 8; ++i)
                 bytes[i] = static_cast<char>(~bytes[i]);
             writeAll(p, bytes);
         });
     }},
    {"ZeroBytePng", [](const TempDir& d) { return badFrameRow(d, [](const fs::path& p) { writeAll(p, ""); }); }},
    {"PngSignatureThenGarbage",
     [](const TempDir& d) {
         return badFrameRow(d, [](const fs::path& p) { writeAll(p, "\x89PNG\r\n\x1a\n garbage"); });
     }},
    {"SixteenBitPng", [](const TempDir& d) { return kindRow(d, solid(palette[3]), PngKind::Rgb16, palette[3]); }},
    {"PalettePng", [](const TempDir& d) { return kindRow(d, solid(palette[4]), PngKind::Palette8, palette[4]); }},
    {"GreyPng",
     [](const TempDir& d) {
         return kindRow(d, solid({120, 0, 0}), PngKind::Grey8, {120, 120, 120});
     }},
    {"InterlacedPng",
     [](const TempDir& d) { return kindRow(d, solid(palette[5], 37, 23), PngKind::Interlaced, palette[5]); }},
    {"PngWithAlpha",
     [](const TempDir& d) {
         // Transparent but for an opaque centre: the centre shows the colour, whatever lies beneath.
         RgbaImage image = RgbaImage::filled(16, 16, 0, 0, 0, 0);
         for (std::uint32_t y = 4; y < 12; ++y)
             for (std::uint32_t x = 4; x < 12; ++x)
                 std::copy_n(std::array<std::uint8_t, 4>{200, 40, 200, 255}.data(), 4, image.at(x, y));
         fs::create_directories(d / "f");
         testing::writePng(d / "f" / "a.png", solid(palette[0]), true);
         testing::writePng(d / "f" / "b.png", image);
         Row row;
         row.options = options(d / "f", 30, side, side, d / "o.mp4");
         row.expected = frames(2, {{str(d / "f" / "a.png"), palette[0]}, {str(d / "f" / "b.png"), {200, 40, 200}}});
         return row;
     }},
    {"MixedSizesAreStretched",
     [](const TempDir& d) {
         fs::create_directories(d / "f");
         testing::writePng(d / "f" / "a.png", solid(palette[0], 2, 2), true);
         testing::writePng(d / "f" / "b.png", solid(palette[1], 300, 20), true);
         testing::writePng(d / "f" / "c.png", solid(palette[2], 17, 640), true);
         Row row;
         row.options = options(d / "f", 30, 64, 48, d / "o.mp4");
         row.expected = frames(3, {{str(d / "f" / "a.png"), palette[0]},
                                   {str(d / "f" / "b.png"), palette[1]},
                                   {str(d / "f" / "c.png"), palette[2]}});
         return row;
     }},
    // Checksums are checked outside the fuzz build: a frame whose image data fails its CRC does not load.
    {"PngWithBadImageDataChecksum",
     [](const TempDir& d) {
         Row row = badFrameRow(d, spoilImageDataChecksum);
         expectNothingElseChanges(row, d);
         return row;
     }},
    {"TransparentFirstFrameShowsBlack",
     [](const TempDir& d) {
         // The first buffer is new from the pool. Under ASan the allocator fills new memory with a
         // non-zero byte, which a buffer that were not cleared would show instead of black; the pool's
         // own test checks a new buffer's bytes directly.
         fs::create_directories(d / "f");
         testing::writePng(d / "f" / "a.png", RgbaImage::filled(16, 16, 255, 255, 255, 0));
         testing::writePng(d / "f" / "b.png", solid(palette[1]), true);
         Row row;
         row.options = options(d / "f", 30, side, side, d / "o.mp4");
         row.expected = frames(2, {{str(d / "f" / "a.png"), {0, 0, 0}}, {str(d / "f" / "b.png"), palette[1]}});
         return row;
     }},
    // Sides beyond pixman's 16-bit and 16.16 fixed-point ranges are drawn, not left out of the frame.
    {"Frame40000x16IsDrawn", [](const TempDir& d) { return hugeFrameRow(d, 40000, 16); }},
    {"Frame4x32640IsDrawn", [](const TempDir& d) { return hugeFrameRow(d, 4, 32640); }},
    {"Frame2000000x2IsDrawn", [](const TempDir& d) { return hugeFrameRow(d, 2000000, 2); }},
};

Expected invalidTimeError() {
    return error(writerDomain, invalidTime,
                 "Invalid presentation time 0/0: the timescale must be positive (a frame rate of zero or below gives "
                 "no valid time).");
}

const HostileCase fpsRows[] = {
    // A time scale of zero or below makes no valid time: the first append fails the writer.
    {"FpsZero", [](const TempDir& d) { return plainRow(d, 2, 0, side, side, invalidTimeError()); }},
    {"FpsMinusOne", [](const TempDir& d) { return plainRow(d, 2, -1, side, side, invalidTimeError()); }},
    {"FpsOne", [](const TempDir& d) { return successRow(d, 3, 1); }},
    {"Fps240", [](const TempDir& d) { return successRow(d, 3, 240); }},
    // The largest time scale still makes a valid file: frame k at k / 2147483647 s, exactly.
    {"FpsInt32Max", [](const TempDir& d) { return successRow(d, 3, std::numeric_limits<std::int32_t>::max()); }},
};

Row sizeError(const TempDir& d, double w, double h, const std::string& reason) {
    std::ostringstream size;
    size << static_cast<std::int64_t>(w) << "x" << static_cast<std::int64_t>(h);
    return plainRow(d, 1, 30, w, h,
                    error(writerDomain, invalidFrameSize, "Invalid frame size " + size.str() + ": " + reason));
}

const std::string belowOne = "width and height must be at least 1 pixel.";
const std::string notEven = "H.264 with 4:2:0 chroma needs an even width and an even height.";
const std::string beyondLevel =
    "beyond H.264 level 6.2, which allows at most 16384 pixels a side and 139264 macroblocks a frame.";

const HostileCase sizeRows[] = {
    {"WidthZero", [](const TempDir& d) { return sizeError(d, 0, side, belowOne); }},
    {"HeightZero", [](const TempDir& d) { return sizeError(d, side, 0, belowOne); }},
    {"WidthMinusTwo", [](const TempDir& d) { return sizeError(d, -2, side, belowOne); }},
    {"HeightMinusTwo", [](const TempDir& d) { return sizeError(d, side, -2, belowOne); }},
    // H.264 with 4:2:0 chroma carries no odd side.
    {"OnePixel", [](const TempDir& d) { return sizeError(d, 1, 1, notEven); }},
    {"OddWidth", [](const TempDir& d) { return sizeError(d, 33, side, notEven); }},
    {"OddHeight", [](const TempDir& d) { return sizeError(d, side, 31, notEven); }},
    // 16384 is the longest side that level 6.2 allows, and x264 takes it.
    {"Width16384", [](const TempDir& d) { return successRow(d, 2, 30, 16384, 16); }},
    {"Height16384", [](const TempDir& d) { return successRow(d, 2, 30, 16, 16384); }},
    {"Width16386", [](const TempDir& d) { return sizeError(d, 16386, 16, beyondLevel); }},
    {"BeyondTheMacroblockLimit", [](const TempDir& d) { return sizeError(d, 16384, 8704, beyondLevel); }},
    {"WidthOfTwoToThe40", [](const TempDir& d) { return sizeError(d, 1099511627776.0, side, beyondLevel); }},
};

// The nearly full disk: a 2 MiB file system mounted over the output's folder and filled up to 96 KiB.
Row nearlyFullRow(const TempDir& d) {
    Row row;
    writeNoiseFrames(d / "f");
    const fs::path small = d / "small";
    fs::create_directories(small);
    row.options = options(d / "f", 30, noiseSide, noiseSide, small / "o.mp4");
    const std::string sizeOption = "size=" + std::to_string(smallFileSystemBytes);
    if (mount("tmpfs", small.c_str(), "tmpfs", 0, sizeOption.c_str()) != 0) {
        row.skip = std::string("cannot mount a small file system here (") + std::strerror(errno) +
                   "); the FileSizeLimit row covers a write that runs out of room";
        return row;
    }
    row.cleanups.push_back([small] { umount2(small.c_str(), MNT_DETACH); });
    writeAll(small / "filler", std::string(smallFileSystemBytes - roomLeftBytes, 'x'));
    row.expected =
        error(writerDomain, writeFailed, "Cannot write the file \u201co.mp4\u201d: No space left on device.");
    return row;
}

// The same failure on any machine: the process may write no file beyond 64 KiB.
Row fileSizeLimitRow(const TempDir& d) {
    Row row;
    writeNoiseFrames(d / "f");
    row.options = options(d / "f", 30, noiseSide, noiseSide, d / "o.mp4");
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = fileSizeLimit;
    setrlimit(RLIMIT_FSIZE, &limited);
    row.cleanups.push_back([saved, oldHandler] {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
    });
    row.expected = error(writerDomain, writeFailed, "Cannot write the file \u201co.mp4\u201d: File too large.");
    return row;
}

const HostileCase outputRows[] = {
    {"OutputInMissingFolder",
     [](const TempDir& d) {
         Row row = plainRow(d, 1, 30, side, side, {});
         row.options["output"] = str(d / "missing" / "o.mp4");
         row.expected = error(writerDomain, cannotCreateFile,
                              "Cannot create the file \u201co.mp4\u201d in the folder \u201cmissing\u201d: the folder "
                              "doesn't exist.");
         return row;
     }},
    {"OutputInReadOnlyFolder",
     [](const TempDir& d) {
         Row row = plainRow(d, 1, 30, side, side, {});
         fs::create_directories(d / "ro");
         row.options["output"] = str(d / "ro" / "o.mp4");
         row.expected =
             error(writerDomain, cannotCreateFile,
                   "Cannot create the file \u201co.mp4\u201d in the folder \u201cro\u201d: Permission denied.");
         row.skip = restrictFolder(row, d / "ro", fs::perms::owner_read | fs::perms::owner_exec, true);
         return row;
     }},
    {"OutputIsAnExistingFolder",
     [](const TempDir& d) {
         Row row = plainRow(d, 1, 30, side, side, {});
         fs::create_directories(d / "o.mp4");
         writeAll(d / "o.mp4" / "keep.txt", "the folder's content stays");
         row.expected = error(writerDomain, outputExists, "Cannot write the file \u201co.mp4\u201d: it is a folder.");
         return row;
     }},
    {"OutputOnNearlyFullFileSystem", nearlyFullRow},
    {"OutputBeyondFileSizeLimit", fileSizeLimitRow},
    {"OutputIsAFrame",
     [](const TempDir& d) {
         Row row = plainRow(d, 3, 30, side, side, {});
         row.options["output"] = str(d / "f" / "frame1.png");
         row.expected = error(writerDomain, outputExists,
                              "Cannot write the file \u201cframe1.png\u201d: it is the frame \u201cframe1.png\u201d of "
                              "the folder \u201cf\u201d, which writing the output would destroy.");
         return row;
     }},
    {"OutputIsAFrameByAnotherPath",
     [](const TempDir& d) {
         Row row = plainRow(d, 3, 30, side, side, {});
         fs::create_directory_symlink(d / "f", d / "alias");
         row.options["output"] = str(d / "alias" / "." / "frame2.png");
         row.expected = error(writerDomain, outputExists,
                              "Cannot write the file \u201cframe2.png\u201d: it is the frame \u201cframe2.png\u201d of "
                              "the folder \u201cf\u201d, which writing the output would destroy.");
         return row;
     }},
    {"OutputIsAFrameLinkThatLeadsNowhere",
     [](const TempDir& d) {
         Row row = plainRow(d, 2, 30, side, side, {});
         fs::create_symlink("loop.png", d / "f" / "loop.png");
         row.options["output"] = str(d / "f" / "loop.png");
         row.expected = error(writerDomain, outputExists,
                              "Cannot write the file \u201cloop.png\u201d: it is the frame \u201cloop.png\u201d of "
                              "the folder \u201cf\u201d, which writing the output would destroy.");
         return row;
     }},
    // The snapshot of the output reads up to the NUL, so it checks that "keep" stays as it was.
    {"OutputWithANulNamesNoOtherFile",
     [](const TempDir& d) { return nulRow(d, "output", str(d / "keep") + std::string("\0.mp4", 5)); }},
    {"EarlierOutputInTheFramesFolderIsReplaced",
     [](const TempDir& d) {
         Row row = successRow(d, 2, 30);
         writeAll(d / "f" / "o.mp4", "an earlier output");
         row.options["output"] = str(d / "f" / "o.mp4");
         return row;
     }},
    {"OutputIsANamedPipe",
     [](const TempDir& d) {
         return nodeAtOutputRow(
             d, [](const fs::path& p) { return mkfifo(p.c_str(), 0600) == 0 ? "" : "mkfifo: " + std::string(std::strerror(errno)); },
             "a named pipe");
     }},
    {"OutputIsASocket",
     [](const TempDir& d) {
         return nodeAtOutputRow(
             d,
             [](const fs::path& p) -> std::string {
                 sockaddr_un address{};
                 address.sun_family = AF_UNIX;
                 if (p.string().size() >= sizeof address.sun_path) return "the socket's path is too long";
                 std::copy_n(p.c_str(), p.string().size(), address.sun_path);
                 const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
                 const bool bound = fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
                 const std::string failure = bound ? "" : "cannot bind a socket: " + std::string(std::strerror(errno));
                 if (fd >= 0) close(fd);
                 return failure;
             },
             "a socket");
     }},
    {"OutputIsADevice",
     [](const TempDir& d) {
         return nodeAtOutputRow(
             d,
             [](const fs::path& p) -> std::string {
                 if (mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) return ""; // a null device
                 return "cannot make a device node here (" + std::string(std::strerror(errno)) +
                        "): that needs root, or a file system that allows device nodes";
             },
             "a device");
     }},
    {"OutputIsALinkThatIsReplaced",
     [](const TempDir& d) {
         writeAll(d / "target.mp4", "the link's target stays as it is");
         Row row = successRow(d, 2, 30);
         fs::create_symlink(d / "target.mp4", d / "o.mp4");
         row.checkLog = [output = d / "o.mp4"](const std::vector<std::string>&) {
             EXPECT_EQ(fs::symlink_status(output).type(), fs::file_type::regular) << "the link was not replaced";
         };
         expectNothingElseChanges(row, d);
         return row;
     }},
    {"OutputEndsInASlash", [](const TempDir& d) { return slashedOutputRow(d, "/"); }},
    {"OutputEndsInSlashesOverAnEarlierFile",
     [](const TempDir& d) {
         writeAll(d / "o.mp4", "an earlier output, kept");
         return slashedOutputRow(d, "//");
     }},
};

std::string rowName(const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Options, HostileInputTest, ::testing::ValuesIn(optionRows), rowName);
INSTANTIATE_TEST_SUITE_P(Folders, HostileInputTest, ::testing::ValuesIn(folderRows), rowName);
INSTANTIATE_TEST_SUITE_P(Pngs, HostileInputTest, ::testing::ValuesIn(pngRows), rowName);
INSTANTIATE_TEST_SUITE_P(FrameRates, HostileInputTest, ::testing::ValuesIn(fpsRows), rowName);
INSTANTIATE_TEST_SUITE_P(FrameSizes, HostileInputTest, ::testing::ValuesIn(sizeRows), rowName);
INSTANTIATE_TEST_SUITE_P(Outputs, HostileInputTest, ::testing::ValuesIn(outputRows), rowName);

} // namespace
} // namespace marvolen::encoder
