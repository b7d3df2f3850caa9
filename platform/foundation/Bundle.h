#pragma once
// An application package: a folder holding the executable, its resources and a small information file.
//
// The main bundle is the folder of the running executable (/proc/self/exe), found once per process; a
// Bundle over any other folder is made with atPath (tests do). URLForResource looks the file up anew on
// every call and answers a file URL only for an existing regular file (symbolic links followed) named
// exactly "name.extension" directly in the folder; it never searches elsewhere. The information is
// read from infoFileName when the Bundle is made: lines of "Key = Value"; blank lines and lines
// starting with "#" are skipped. A missing or unreadable information file gives empty information.
// A test may stand another Bundle in for the main bundle (replaceMainBundle); it is installed and
// removed while no other thread asks for the main bundle.

#include "platform/foundation/Url.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace marvolen::foundation {

class Bundle {
public:
    using InfoDictionary = std::map<std::string, std::string, std::less<>>;

    static constexpr std::string_view infoFileName = "Info.txt";
    static constexpr std::string_view bundleNameKey = "CFBundleName";

    // The package of the running executable; the same object on every call.
    static const Bundle& mainBundle();

    // A package over the given folder.
    static Bundle atPath(std::string folder);

    // Makes mainBundle() answer the given package (the executable's again for null) and returns the
    // stand-in it replaced. The seam through which tests stand in a package (their ScopedMainBundle).
    static const Bundle* replaceMainBundle(const Bundle* standIn);

    const std::string& bundlePath() const { return path_; }

    // The file URL of "name.extension" in the package (just "name" when the extension is empty).
    std::optional<Url> URLForResource(std::string_view name, std::string_view extension) const;

    const InfoDictionary& infoDictionary() const { return info_; }
    std::optional<std::string> objectForInfoDictionaryKey(std::string_view key) const;

private:
    Bundle(std::string path, InfoDictionary info) : path_(std::move(path)), info_(std::move(info)) {}

    std::string path_;
    InfoDictionary info_;
};

} // namespace marvolen::foundation
