#include "modules/image-sequence-encoder/EncodeSequence.h"

#include "modules/image-sequence-encoder/EncoderError.h"
#include "modules/image-sequence-encoder/EncoderLog.h"
#include "modules/image-sequence-encoder/FrameLoop.h"
#include "modules/image-sequence-encoder/OutputGuard.h"
#include "modules/image-sequence-encoder/WriterFailure.h"
#include "platform/dispatch/Group.h"
#include "platform/foundation/FileManager.h"
#include "platform/media/AssetWriter.h"
#include "platform/media/AssetWriterInput.h"
#include "platform/media/PixelBufferAdaptor.h"

#include <memory>

namespace marvolen::encoder {
namespace {

// The profile text of the log line. It names the level the platform's own encoder would pick and never
// reaches the writer, which always encodes H.264 High.
constexpr std::string_view profileLevelText = "Main_AutoLevel";

void logParams(const EncoderParams& p) {
    logStep("params: " + p.description());
    logStep("p.folder: " + p.folder);
    logStep("p.fps: " + std::to_string(p.fps));
    logStep("p.width x height: " + std::to_string(p.width) + "x" + std::to_string(p.height));
    logStep("p.output: " + p.output);
    logStep("p.container: " + p.container);
}

// Removes an earlier output. Failures are not reported: the writer reports what then stands in its way.
// A folder at the path is never removed.
void clearOutputPath(const std::string& output) {
    (void)foundation::FileManager::removeItem(output);
    if (foundation::FileManager::fileExists(output)) {
        logStep("Output file already exists — deleting.");
        (void)foundation::FileManager::removeItem(output);
    } else {
        logStep("No pre-existing output file.");
    }
}

void logOutputDirectory(const std::string& output) {
    logStep("Does output dir exist?");
    const std::string outputDir = foundation::FileManager::pathByDeletingLastPathComponent(output);
    logStep("outputDir: " + outputDir);
    bool isDirectory = false;
    if (foundation::FileManager::fileExists(outputDir, isDirectory)) {
        logSuccess(std::string("Output dir exists: ") + (isDirectory ? "true" : "false"));
    } else {
        logFailure("Output dir does NOT exist");
    }
}

media::PixelBufferAttributes pixelBufferAttributes(const EncoderParams& p) {
    media::PixelBufferAttributes attributes;
    attributes.pixelFormatType = media::pixelFormat32BGRA;
    attributes.width = p.width;
    attributes.height = p.height;
    attributes.ioSurfaceProperties = true;
    attributes.openGLCompatibility = true;
    attributes.metalCompatibility = true;
    return attributes;
}

// Asks the writer to finish and blocks until its handler has run.
void finishAndWait(media::AssetWriter& writer) {
    auto group = std::make_shared<dispatch::Group>();
    group->enter();
    writer.finishWriting([group] { group->leave(); });
    group->wait();
}

} // namespace

foundation::Result<void> encodeSequence(const EncoderParams& p) {
    logParams(p);
    MARVOLEN_TRY(refuseOutputNamingAFolder(p));
    MARVOLEN_TRY(refuseOutputThatIsAFrame(p));
    clearOutputPath(p.output);
    logOutputDirectory(p.output);

    const foundation::Url outputURL = foundation::Url::fileURLWithPath(p.output);
    logStep("output URL: " + outputURL.absoluteString());
    logStep("output path: " + outputURL.path());

    const media::FileType fileType = p.container == "mov" ? media::FileType::QuickTimeMovie : media::FileType::MPEG4;
    const std::shared_ptr<media::AssetWriter> writer = MARVOLEN_TRY(media::AssetWriter::create(outputURL, fileType));
    logStep("Writer created with profileLevel: " + std::string(profileLevelText));

    const media::VideoOutputSettings outputSettings{std::string(media::AVVideoCodecTypeH264), p.width, p.height};
    logStep("Video outputSettings: " + outputSettings.description());

    const std::shared_ptr<media::AssetWriterInput> input =
        media::AssetWriterInput::create(media::MediaType::Video, outputSettings);
    logStep("Created AVAssetWriterInput");
    input->setExpectsMediaDataInRealTime(false);

    if (!writer->canAddInput(*input)) {
        logFailure("Cannot add AVAssetWriterInput");
        return makeEncoderError(EncoderErrorCode::CannotAddWriterInput);
    }
    logStep("Adding input to writer");
    writer->addInput(input);
    logStep("Added writer input");

    const std::shared_ptr<media::PixelBufferAdaptor> adaptor =
        media::PixelBufferAdaptor::create(input, pixelBufferAttributes(p));
    logStep("PixelBufferAdaptor created: " + adaptor->description());
    {
        const std::shared_ptr<media::PixelBufferPool> earlyPool = adaptor->pixelBufferPool();
        logStep("PixelBufferAdaptor pool: " + (earlyPool ? earlyPool->description() : std::string("nil")));
    }

    if (!writer->startWriting()) {
        return writerFailure(*writer);
    }
    writer->startSession(media::timeZero);

    const std::shared_ptr<media::PixelBufferPool> pool = adaptor->pixelBufferPool();
    if (!pool) {
        logFailure("Pixel buffer pool is nil");
        return makeEncoderError(EncoderErrorCode::PixelBufferPoolCreationFailed);
    }
    logSuccess("PixelBufferPool created: " + pool->description());

    MARVOLEN_TRY(appendFrames(p, {*writer, *input, *adaptor}));

    logStep("Marking input as finished");
    input->markAsFinished();
    finishAndWait(*writer);

    logSuccess("Writer finished with status: " + std::to_string(writer->status()));
    logSuccess("Encoding complete: " + p.output);

    if (writer->status() == static_cast<int>(media::WriterStatus::Completed)) {
        return {};
    }
    return writerFailure(*writer);
}

} // namespace marvolen::encoder
