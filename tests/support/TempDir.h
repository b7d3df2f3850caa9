#pragma once
// A fresh folder under the system's temporary folder for one test, removed with everything in it at the
// end, even folders inside it that the test made unreadable or unwritable.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace marvolen::testing {

class TempDir {
public:
    // Throws std::runtime_error when no folder can be made.
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // The path of a file of that name in the folder, as a string.
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // The names in the folder, hidden ones included, in no particular order.
    std::vector<std::string> entries() const;
    // Writes the bytes to a file of that name in the folder and answers its path; throws
    // std::runtime_error when the file cannot be written.
    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;

private:
    std::filesystem::path path_;
};

} // namespace marvolen::testing
