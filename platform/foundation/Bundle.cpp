#include "platform/foundation/Bundle.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace marvolen::foundation {
namespace {

// Spaces, tabs and carriage returns are blanks, so a line ending in "\r\n" loses its "\r"; text
// made only of blanks gives an empty view.
std::string_view trim(std::string_view text) {
    constexpr std::string_view blanks = " \t\r";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

Bundle::InfoDictionary readInfo(const std::string& folder) {
    Bundle::InfoDictionary info;
    // A missing or unreadable file leaves the stream failed, so the loop never runs and the
    // dictionary stays empty.
    std::ifstream file(folder + "/" + std::string(Bundle::infoFileName));
    std::string line;
    while (std::getline(file, line)) {
        const std::string_view text = trim(line);
        if (text.empty() || text.front() == '#') continue;
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = trim(text.substr(0, equals));
        if (key.empty()) continue;
        // Only the first '=' splits, so "a = b=c" gives key "a" and value "b=c". For a repeated
        // key, the later line wins.
        info.insert_or_assign(std::string(key), std::string(trim(text.substr(equals + 1))));
    }
    return info;
}

std::string executableFolder() {
    std::error_code error;
    // On failure the current directory "." is used and the reason is logged.
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        log("Bundle: cannot find the running executable: " + error.message());
        return ".";
    }
    return FileManager::pathByDeletingLastPathComponent(executable.string());
}

// The package a test stands in for the main bundle, if any.
std::atomic<const Bundle*> mainBundleStandIn{nullptr};

} // namespace

const Bundle& Bundle::mainBundle() {
    if (const Bundle* standIn = mainBundleStandIn.load()) return *standIn;
    static const Bundle main = atPath(executableFolder());
    return main;
}

const Bundle* Bundle::replaceMainBundle(const Bundle* standIn) {
    return mainBundleStandIn.exchange(standIn);
}

Bundle Bundle::atPath(std::string folder) {
    InfoDictionary info = readInfo(folder);
    return Bundle(std::move(folder), std::move(info));
}

std::optional<Url> Bundle::URLForResource(std::string_view name, std::string_view extension) const {
    // A name or extension containing a slash is refused, so the joined path names an entry
    // directly in the folder.
    if (name.empty() || name.find('/') != std::string_view::npos || extension.find('/') != std::string_view::npos) {
        return std::nullopt;
    }
    std::string path = path_;
    if (!path.ends_with('/')) path += '/';
    path += name;
    // An empty extension adds no dot: ("Info", "") gives "folder/Info".
    if (!extension.empty()) {
        path += '.';
        path += extension;
    }
    struct stat status {};
    // stat follows links, so a link to a regular file counts; folders and missing paths give
    // nothing.
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return Url::fileURLWithPath(path);
}

std::optional<std::string> Bundle::objectForInfoDictionaryKey(std::string_view key) const {
    const auto it = info_.find(key);
    if (it == info_.end()) return std::nullopt;
    return it->second;
}

} // namespace marvolen::foundation
