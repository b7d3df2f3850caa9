#include "platform/media/AssetWriter.h"

#include "platform/media/MediaErrors.h"
#include "platform/media/VideoInput.h"
#include "platform/media/WriterCore.h"

#include <sys/stat.h>

namespace marvolen::media {
namespace {

class FileAssetWriter final : public AssetWriter {
public:
    explicit FileAssetWriter(std::shared_ptr<WriterCore> core) : core_(std::move(core)) {}
    ~FileAssetWriter() override { core_->shutdown(); }

    bool canAddInput(const AssetWriterInput& input) const override {
        const auto* video = dynamic_cast<const VideoInput*>(&input);
        return video && !video->core() && core_->canAddInput();
    }

    void addInput(std::shared_ptr<AssetWriterInput> input) override {
        if (!input || !canAddInput(*input)) {
            return;
        }
        static_cast<VideoInput&>(*input).attach(core_);
    }

    bool startWriting() override { return core_->startWriting(); }
    void startSession(Time sourceTime) override { core_->startSession(sourceTime); }
    void finishWriting(foundation::UniqueFunction<void()> handler) override {
        core_->finishWriting(std::move(handler));
    }
    int status() const override { return static_cast<int>(core_->status()); }
    std::optional<foundation::Error> error() const override { return core_->error(); }

private:
    std::shared_ptr<WriterCore> core_;
};

// What a node other than a file, a link or a folder is, for the refusal's message; empty for the others.
std::string_view nodeKindName(mode_t mode) {
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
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
    if (lstat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            return writerError(WriterErrorCode::OutputExists,
                               "Cannot write the file " + quotedName(path) + ": it is a folder.");
        }
        if (const std::string_view kind = nodeKindName(st.st_mode); !kind.empty()) {
            return writerError(WriterErrorCode::OutputExists,
                               "Cannot write the file " + quotedName(path) + ": it is " + std::string(kind) + ".");
        }
        return writerError(WriterErrorCode::OutputExists,
                           "Cannot write the file " + quotedName(path) + ": it already exists.");
    }
    auto core = std::make_shared<WriterCore>(path, fileType);
    WriterCore::cancelOnStop(core);
    return std::shared_ptr<AssetWriter>(std::make_shared<FileAssetWriter>(std::move(core)));
}

} // namespace marvolen::media
