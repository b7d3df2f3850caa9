/*
 * Makes a uniquely named folder with mkdtemp; on destruction it adds owner permissions throughout
 * the tree, then removes it all, ignoring cleanup errors.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace marvolen::testing {
namespace {

// Gives the owner every permission on the folder and on every folder below it, so that removal can
// enter and empty them.
void unlock(const std::filesystem::path& folder) {
    // Failures are ignored: a folder the walk cannot open is skipped, and remove_all then removes
    // what it can.
    std::error_code ignored;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    // Symbolic links to folders are not followed, so the walk stays inside the tree and cannot
    // loop.
    for (std::filesystem::directory_iterator it(folder, ignored), end; it != end; it.increment(ignored)) {
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) unlock(it->path());
    }
}

} // namespace

TempDir::TempDir() {
    // mkdtemp rewrites the trailing XXXXXX in place, which is why the pattern is a mutable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "marvolen-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    unlock(path_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempDir::entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

std::string TempDir::write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    const std::filesystem::path file = path_ / name;
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // good() is false after either a failed open or a failed write.
    if (!out.good()) throw std::runtime_error("cannot write " + file.string());
    return file.string();
}

} // namespace marvolen::testing
