/*
 * Builds a writer for a file URL after turning away anything that is not a file URL, an empty
 * path, or any node already at the path. Once built, each operation is handed to one WriterCore,
 * which the writer shares with its inputs. create builds that core and registers it with
 * cancelOnStop before the writer exists, and the destructor calls shutdown on it.
 */
#include "platform/media/AssetWriter.h"

#include "platform/foundation/PathComponents.h"
#include "platform/media/AssetWriterInput.h"
#include "platform/media/internal/WriterCore.h"

#include <sys/stat.h>

namespace marvolen::media {
namespace {

// What a node other than a file, a link or a folder is, for the refusal's message; empty for the others.
std::string_view nodeKindName(mode_t mode) {
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    // Regular files, symbolic links and folders all get the empty name, so the caller gives them
    // messages of their own.
    return {};
}

} // namespace

foundation::Result<std::shared_ptr<AssetWriter>> AssetWriter::create(const foundation::Url& url, FileType fileType) {
    if (!url.isFileURL()) {
        return writerError(WriterErrorCode::NotFileUrl,
                           "Cannot write to " + url.absoluteString() + ": the writer writes only to file URLs.");
    }
    const std::string path = url.path();
    if (path.empty()) {
        return writerError(WriterErrorCode::NotFileUrl,
                           "Cannot write to " + url.absoluteString() + ": the file URL has no path.");
    }
    struct stat st {};
    // lstat looks at a symbolic link itself rather than its target, so a link, even a dangling
    // one, counts as existing; any failure of lstat, such as no entry at the path, lets creation
    // go on.
    if (lstat(path.c_str(), &st) == 0) {
        const std::string name = foundation::quotedLastPathComponent(path);
        if (S_ISDIR(st.st_mode)) {
            return writerError(WriterErrorCode::OutputExists, "Cannot write the file " + name + ": it is a folder.");
        }
        if (const std::string_view kind = nodeKindName(st.st_mode); !kind.empty()) {
            return writerError(WriterErrorCode::OutputExists,
                               "Cannot write the file " + name + ": it is " + std::string(kind) + ".");
        }
        // Regular files and symbolic links both end here.
        return writerError(WriterErrorCode::OutputExists, "Cannot write the file " + name + ": it already exists.");
    }
    auto core = std::make_shared<WriterCore>(path, fileType);
    WriterCore::cancelOnStop(core);
    // The constructor is private, so make_shared cannot reach it and the writer is made with new.
    return std::shared_ptr<AssetWriter>(new AssetWriter(std::move(core)));
}

AssetWriter::~AssetWriter() { core_->shutdown(); }

bool AssetWriter::canAddInput(const AssetWriterInput& input) const {
    // A non-null core means the input already belongs to a writer, this one or another.
    return !input.core() && core_->canAddInput();
}

void AssetWriter::addInput(std::shared_ptr<AssetWriterInput> input) {
    // A null input or one the writer refuses is dropped without any report.
    if (!input || !canAddInput(*input)) {
        return;
    }
    input->attach(core_);
}

bool AssetWriter::startWriting() { return core_->startWriting(); }

void AssetWriter::startSession(Time sourceTime) { core_->startSession(sourceTime); }

void AssetWriter::finishWriting(foundation::UniqueFunction<void()> handler) {
    core_->finishWriting(std::move(handler));
}

int AssetWriter::status() const { return static_cast<int>(core_->status()); }

std::optional<foundation::Error> AssetWriter::error() const { return core_->error(); }

} // namespace marvolen::media
