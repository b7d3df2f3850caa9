/*
 * Refuses a request whose output would destroy one of its own input frames, or whose output path
 * names a folder. refuseOutputThatIsAFrame compares the output's file identity (device and inode)
 * with that of each PNG in the folder's listing. When the output's parent is the frames folder
 * itself, it also compares names. It finds nothing to refuse when nothing stands at the output or
 * the folder cannot be listed.
 */
#include "modules/image-sequence-encoder/OutputGuard.h"

#include "modules/image-sequence-encoder/FrameNames.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PathComponents.h"
#include "platform/media/WriterError.h"

#include <optional>
#include <sys/stat.h>

namespace marvolen::encoder {
namespace {

// Two paths lead to one file when both the device and the inode match; the defaulted == compares
// both.
struct FileIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file the path leads to, following links.
std::optional<FileIdentity> identityOf(const std::string& path) {
    struct stat st {};
    // A missing path, or a link that leads nowhere, has no identity, so it matches no frame by
    // identity.
    if (stat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return FileIdentity{st.st_dev, st.st_ino};
}

foundation::Error frameInTheWay(const EncoderParams& p, const std::string& frameName) {
    using foundation::quotedLastPathComponent;
    return media::writerError(media::WriterErrorCode::OutputExists,
                              "Cannot write the file " + quotedLastPathComponent(p.output) + ": it is the frame " +
                                  quotedLastPathComponent(frameName) + " of the folder " +
                                  quotedLastPathComponent(p.folder) + ", which writing the output would destroy.");
}

} // namespace

foundation::Result<void> refuseOutputNamingAFolder(const EncoderParams& p) {
    // Only the text is checked; the file system is not touched.
    if (!p.output.ends_with('/')) {
        return {};
    }
    return media::writerError(media::WriterErrorCode::CannotCreateFile,
                              "Cannot create the file \u201c" +
                                  std::string(foundation::lastPathComponentWithSlashes(p.output)) +
                                  "\u201d: a path that ends in \u201c/\u201d names a folder.");
}

foundation::Result<void> refuseOutputThatIsAFrame(const EncoderParams& p) {
    struct stat st {};
    // lstat does not follow links, so a link that leads nowhere still counts as something at the
    // output; when nothing at all is there, nothing can be destroyed.
    if (lstat(p.output.c_str(), &st) != 0) {
        return {};
    }
    foundation::Result<std::vector<std::string>> listing = foundation::FileManager::contentsOfDirectory(p.folder);
    if (!listing) {
        return {};
    }
    const std::optional<FileIdentity> output = identityOf(p.output);
    const std::string parent = foundation::FileManager::pathByDeletingLastPathComponent(p.output);
    // For "frames/out.png" the parent is "frames"; an empty parent is taken as the current
    // directory ".".
    const std::string outputFolder = parent.empty() ? std::string(".") : parent;
    const std::optional<FileIdentity> folder = identityOf(p.folder);
    // folder is tested first because two paths that both fail stat give two empty optionals, and
    // those compare equal.
    const bool sameFolder = folder && identityOf(outputFolder) == folder;
    // The output names no folder here (refuseOutputNamingAFolder ran first), so it has no trailing "/".
    const std::string_view outputName = foundation::lastPathComponent(p.output);

    for (const std::string& name : listing.value()) {
        if (!isPngName(name)) {
            continue;
        }
        // The name test catches a dangling link named like a frame, which has no identity. The
        // identity test catches a hard or symbolic link to a frame from anywhere. The first frame
        // that matches, in listing order, is the one reported.
        if ((sameFolder && name == outputName) || (output && identityOf(framePath(p.folder, name)) == output)) {
            return frameInTheWay(p, name);
        }
    }
    return {};
}

} // namespace marvolen::encoder
