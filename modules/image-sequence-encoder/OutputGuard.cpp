#include "modules/image-sequence-encoder/OutputGuard.h"

#include "modules/image-sequence-encoder/FrameNames.h"
#include "platform/foundation/FileManager.h"
#include "platform/media/WriterError.h"

#include <optional>
#include <sys/stat.h>

namespace marvolen::encoder {
namespace {

struct FileIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file the path leads to, following links.
std::optional<FileIdentity> identityOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return FileIdentity{st.st_dev, st.st_ino};
}

std::string lastComponent(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string quoted(const std::string& path) { return "\u201c" + lastComponent(path) + "\u201d"; }

foundation::Error frameInTheWay(const EncoderParams& p, const std::string& frameName) {
    std::string folder = p.folder;
    while (folder.size() > 1 && folder.ends_with('/')) folder.pop_back();
    return foundation::Error::withDescription(
        std::string(media::writerErrorDomain), static_cast<std::int64_t>(media::WriterErrorCode::OutputExists),
        "Cannot write the file " + quoted(p.output) + ": it is the frame " + quoted(frameName) + " of the folder " +
            quoted(folder) + ", which writing the output would destroy.");
}

// The last component with the slashes that follow it: "/tmp/o.mp4//" gives "o.mp4//".
std::string lastComponentWithSlashes(const std::string& path) {
    const std::size_t end = path.find_last_not_of('/');
    if (end == std::string::npos) return path;
    const std::size_t slash = path.rfind('/', end);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

foundation::Result<void> refuseOutputNamingAFolder(const EncoderParams& p) {
    if (!p.output.ends_with('/')) {
        return {};
    }
    return foundation::Error::withDescription(
        std::string(media::writerErrorDomain), static_cast<std::int64_t>(media::WriterErrorCode::CannotCreateFile),
        "Cannot create the file \u201c" + lastComponentWithSlashes(p.output) +
            "\u201d: a path that ends in \u201c/\u201d names a folder.");
}

foundation::Result<void> refuseOutputThatIsAFrame(const EncoderParams& p) {
    struct stat st {};
    if (lstat(p.output.c_str(), &st) != 0) {
        return {};
    }
    foundation::Result<std::vector<std::string>> listing = foundation::FileManager::contentsOfDirectory(p.folder);
    if (!listing) {
        return {};
    }
    const std::optional<FileIdentity> output = identityOf(p.output);
    const std::string parent = foundation::FileManager::pathByDeletingLastPathComponent(p.output);
    const std::string outputFolder = parent.empty() ? std::string(".") : parent;
    const std::optional<FileIdentity> folder = identityOf(p.folder);
    const bool sameFolder = folder && identityOf(outputFolder) == folder;
    const std::string outputName = lastComponent(p.output);

    for (const std::string& name : listing.value()) {
        if (!isPngName(name)) {
            continue;
        }
        if ((sameFolder && name == outputName) || (output && identityOf(framePath(p.folder, name)) == output)) {
            return frameInTheWay(p, name);
        }
    }
    return {};
}

} // namespace marvolen::encoder
