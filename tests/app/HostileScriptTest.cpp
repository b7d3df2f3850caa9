// Hostile values from a script, row by row, through the real host factory: texts that cannot name a file
// whole, values that would make the host allocate without bound, values whose reading throws. Each row
// states exactly what the script sees; after every row every file under the row's folder is as it was
// (no output, no partial file, the file "keep" untouched), and the host still answers.

#include "tests/support/PngFixture.h"
#include "tests/support/ScriptRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <iterator>
#include <map>

namespace {

namespace fs = std::filesystem;
using marvolen::testing::json;
using marvolen::testing::ScriptRun;
using marvolen::testing::TempDir;

// A JavaScript string literal of the text; the text's own escapes (\u0000, \uD800 ...) stay escapes.
std::string literal(const std::string& text) { return "'" + text + "'"; }

// Every entry under the folder, links not followed: a folder, a link's target, or a file's bytes.
std::map<std::string, std::string> tree(const fs::path& root) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat st {};
        lstat(entry.path().c_str(), &st);
        std::string& what = entries[entry.path().string()];
        if (S_ISLNK(st.st_mode)) what = "link to " + fs::read_symlink(entry.path()).string();
        else if (S_ISDIR(st.st_mode)) what = "folder";
        else {
            std::ifstream in(entry.path(), std::ios::binary);
            what = "file: " + std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return entries;
}

struct Row {
    std::string name;
    // The body of a function that returns the call whose outcome the row records.
    std::function<std::string(const std::string& dir)> call;
    // The outcome as JSON with single quotes: ['resolved', value] or ['threw', domain, code, message]
    // (a rejection and a synchronous throw alike; the message without its "(at file:line)").
    std::function<std::string(const std::string& dir)> expected;
    bool requestLogged = false; // whether the request got as far as its "Encoding image sequence at" line
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// The options of a request whose other options are good: frames from "frames", output "out.mp4".
std::string options(const std::string& dir, const std::string& replaced) {
    std::map<std::string, std::string> o = {{"folder", literal(dir + "/frames")},
                                            {"fps", "10"},
                                            {"width", "32"},
                                            {"height", "32"},
                                            {"output", literal(dir + "/out.mp4")}};
    std::string extra;
    for (std::size_t start = 0; start < replaced.size();) {
        const std::size_t comma = replaced.find(";;", start);
        const std::string pair = replaced.substr(start, comma - start);
        const std::size_t colon = pair.find(':');
        o[pair.substr(0, colon)] = pair.substr(colon + 1);
        start = comma == std::string::npos ? replaced.size() : comma + 2;
    }
    std::string text = "{";
    for (const auto& [key, value] : o) text += (text.size() > 1 ? ", " : "") + key + ": " + value;
    return text + "}";
}

std::string encodeWith(const std::string& dir, const std::string& replaced) {
    return "return host.modules.ExpoImageSequenceEncoder.encode(" + options(dir, replaced) + ");";
}

std::string rejected(const std::string& domain, int code, const std::string& message) {
    return "[['threw','" + domain + "'," + std::to_string(code) + ",'" + message + "']]";
}

const std::string missingOptions = rejected("ImageSeqEncoder", 1, "Missing options");
const std::string tooLarge = rejected("ModuleCallError", 1, "A value is too large to pass to a native module");

const Row rows[] = {
    // Texts that cannot name a file whole: each would have named "keep" or listed "frames" once cut.
    {"OutputWithNul", [](const std::string& d) { return encodeWith(d, "output:" + literal(d + "/keep\\u0000.mp4")); },
     [](const std::string&) { return missingOptions; }},
    {"OutputWithLoneLowSurrogate",
     [](const std::string& d) { return encodeWith(d, "output:" + literal(d + "/keep\\uDC00.mp4")); },
     [](const std::string&) { return missingOptions; }},
    {"FolderWithLoneHighSurrogate",
     [](const std::string& d) { return encodeWith(d, "folder:" + literal(d + "/frames/\\uD800x")); },
     [](const std::string&) { return missingOptions; }},
    {"OutputFileURLWithEncodedNul",
     [](const std::string& d) { return encodeWith(d, "output:" + literal("file://" + d + "/keep%00.mp4")); },
     [](const std::string&) { return missingOptions; }},
    // A native text that is not UTF-8 reaches the script whole, its bad bytes replaced by U+FFFD.
    {"ErrorNamingANonUtf8FrameName",
     [](const std::string& d) { return encodeWith(d, "folder:" + literal(d + "/bad")); },
     [](const std::string& d) {
         return rejected("ImageSeqEncoder", 3, "Failed to load frame at " + d + "/bad/\uFFFD\uFFFD\uFFFD.png");
     },
     true},
    // Values that would have the host allocate without bound.
    {"ArrayOfLengthTwoToThe32MinusOne",
     [](const std::string& d) { return "var a = []; a.length = 4294967295;\n" + encodeWith(d, "extra:a"); },
     [](const std::string&) { return tooLarge; }},
    {"SparseArrayWithOneElementAtTheEnd",
     [](const std::string& d) { return "var a = []; a[4294967294] = 1;\n" + encodeWith(d, "extra:a"); },
     [](const std::string&) { return tooLarge; }},
    {"TypedArrayOfSixteenMillionElements",
     [](const std::string& d) { return encodeWith(d, "extra:new Uint8Array(1 << 24)"); },
     [](const std::string&) { return tooLarge; }},
    {"WideObjectSharingOneLongList",
     [](const std::string& d) {
         return "var list = []; list.length = 1024; var wide = {};\n"
                "for (var i = 0; i < 1025; i++) wide['k' + i] = list;\n" +
                encodeWith(d, "extra:wide");
     },
     [](const std::string&) { return tooLarge; }},
    // Values whose reading throws: the script meets the exception as the rejection, and no body runs.
    {"ProxyWhoseOwnKeysThrows",
     [](const std::string& d) {
         return "return host.modules.ExpoImageSequenceEncoder.encode(new Proxy(" + options(d, "") +
                ", {ownKeys: function () { throw new Error('no keys'); }}));";
     },
     [](const std::string&) {
         return rejected("ModuleCallError", 1, "Listing the properties of a map threw: Error: no keys");
     }},
    {"GetterOnFolderThrows",
     [](const std::string& d) {
         return "var o = " + options(d, "") + ";\n"
                "Object.defineProperty(o, 'folder', {enumerable: true, get: function () { throw new Error('no folder'); }});\n"
                "return host.modules.ExpoImageSequenceEncoder.encode(o);";
     },
     [](const std::string&) {
         return rejected("ModuleCallError", 1, "Reading the property folder threw: Error: no folder");
     }},
    {"ProxyWhoseGetTrapThrows",
     [](const std::string& d) {
         return "var list = new Proxy([1, 2], {get: function () { throw new Error('no element'); }});\n" +
                encodeWith(d, "extra:list");
     },
     [](const std::string&) {
         return rejected("ModuleCallError", 1, "Reading the property 0 threw: Error: no element");
     }},
    {"LogOfAValueWhoseToStringThrows",
     [](const std::string&) { return "return host.log({toString: function () { throw new Error('no text'); }});"; },
     [](const std::string&) { return "[['threw',null,null,'no text']]"; }},
    // A folder whose toString throws is a map, not a text: it is never converted to one.
    {"FolderWhoseToStringThrows",
     [](const std::string& d) {
         return encodeWith(d, "folder:Object.defineProperty({}, 'toString', "
                              "{value: function () { throw new Error('no text'); }})");
     },
     [](const std::string&) { return missingOptions; }},
};

class HostileScriptTest : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override {
        fs::create_directory(dir_ / "frames");
        for (int i = 0; i < 2; ++i) {
            marvolen::testing::writePng(dir_ / ("frames/f" + std::to_string(i) + ".png"),
                                        marvolen::testing::patternFrame(32, 32, i));
        }
        fs::create_directory(dir_ / "bad");
        std::ofstream(dir_ / "bad" / "\xff\xfe\x80.png") << "not a PNG";
        std::ofstream(dir_ / "keep") << "the bytes of keep";
    }

    TempDir dir_;
    ScriptRun run_{"Marvolen"};
};

// Test that each hostile value ends with exactly the row's outcome, touches no file, and leaves a host
// that still answers.
TEST_P(HostileScriptTest, EndsWithItsStatedOutcomeAndTouchesNothing) {
    const Row& row = GetParam();
    const std::string dir = dir_.str();
    const std::map<std::string, std::string> before = tree(dir_.path());
    const std::string source =
        "function outcome(call) {\n"
        "  return Promise.resolve().then(call).then(\n"
        "    function (v) { return ['resolved', v]; },\n"
        "    function (e) { return ['threw', e.domain === undefined ? null : e.domain, e.code === undefined ? null : e.code,\n"
        "                           String(e.message).split(' (at ')[0]]; });\n"
        "}\n"
        "outcome(function () {\n" + row.call(dir) + "\n}).then(function (o) { results.push(o); });\n";
    EXPECT_EQ(run_.run(source), json(row.expected(dir)));
    EXPECT_EQ(tree(dir_.path()), before);
    const bool logged = std::any_of(run_.logLines.begin(), run_.logLines.end(), [](const std::string& line) {
        return line.starts_with("Encoding image sequence at ");
    });
    EXPECT_EQ(logged, row.requestLogged);
    EXPECT_EQ(run_.run("results.push(1 + 1);"), "[2]") << "the host no longer answers";
}

std::string rowName(const ::testing::TestParamInfo<Row>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Values, HostileScriptTest, ::testing::ValuesIn(rows), rowName);

} // namespace
