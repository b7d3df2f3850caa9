/*
 * Turns one request's frame folder into a video file. It logs the request, refuses outputs the
 * guards reject and clears the output path. It then builds a writer, its single video input and a
 * pixel buffer adaptor over that input, starts the session at time zero and hands all three to the
 * frame loop. After the loop it marks the input finished, blocks until the writer finishes and
 * maps the writer's end status to success or an error, with every step on the calling thread in
 * this order.
 */
#include "modules/image-sequence-encoder/EncodeSequence.h"

#include "modules/image-sequence-encoder/EncoderError.h"
#include "modules/image-sequence-encoder/FrameLoop.h"
#include "modules/image-sequence-encoder/OutputGuard.h"
#include "modules/image-sequence-encoder/WriterFailure.h"
#include "platform/dispatch/Group.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/media/AssetWriter.h"
#include "platform/media/AssetWriterInput.h"
#include "platform/media/PixelBufferAdaptor.h"

#include <memory>

namespace marvolen::encoder {
namespace {

using foundation::log;

// The profile text of the log line. It names the level the platform's own encoder would pick and never
// reaches the writer, which always encodes H.264 High.
constexpr std::string_view profileLevelText = "Main_AutoLevel";

// Only logs; nothing here checks the values.
void logParams(const EncoderParams& p) {
    log("🟢 [Encoder] params: " + p.description());
    log("🟢 [Encoder] p.folder: " + p.folder);
    log("🟢 [Encoder] p.fps: " + std::to_string(p.fps));
    log("🟢 [Encoder] p.width x height: " + std::to_string(p.width) + "x" + std::to_string(p.height));
    log("🟢 [Encoder] p.output: " + p.output);
    log("🟢 [Encoder] p.container: " + p.container);
}

// Removes an earlier output. Failures are not reported: the writer reports what then stands in its way.
// A folder at the path is never removed.
void clearOutputPath(const std::string& output) {
    (void)foundation::FileManager::removeItem(output);
    if (foundation::FileManager::fileExists(output)) {
        log("🟢 [Encoder] Output file already exists — deleting.");
        (void)foundation::FileManager::removeItem(output);
    } else {
        log("🟢 [Encoder] No pre-existing output file.");
    }
}

void logOutputDirectory(const std::string& output) {
    log("🟢 [Encoder] Does output dir exist?");
    // The parent is found by dropping the last component, so "/tmp/out/a.mp4" gives "/tmp/out";
    // this step only logs and never creates the folder or stops the job.
    const std::string outputDir = foundation::FileManager::pathByDeletingLastPathComponent(output);
    log("🟢 [Encoder] outputDir: " + outputDir);
    bool isDirectory = false;
    if (foundation::FileManager::fileExists(outputDir, isDirectory)) {
        // A path that exists but is a plain file logs "false" here.
        log(std::string("✅ [Encoder] Output dir exists: ") + (isDirectory ? "true" : "false"));
    } else {
        log("❌ [Encoder] Output dir does NOT exist");
    }
}

media::PixelBufferAttributes pixelBufferAttributes(const EncoderParams& p) {
    media::PixelBufferAttributes attributes;
    // BGRA buffers of exactly width x height, so the frame loop's little-endian skip-first context
    // can draw straight into them.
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
    // The group is entered before finishWriting, so a handler that runs at once still leaves a
    // group that was entered; the handler's copy of the pointer keeps the group alive.
    group->enter();
    writer.finishWriting([group] { group->leave(); });
    group->wait();
}

} // namespace

foundation::Result<void> encodeSequence(const EncoderParams& p) {
    logParams(p);
    // Both guards run before the output is cleared, so a refused request deletes nothing.
    if (foundation::Result<void> guarded = refuseOutputNamingAFolder(p); !guarded) {
        return guarded;
    }
    if (foundation::Result<void> guarded = refuseOutputThatIsAFrame(p); !guarded) {
        return guarded;
    }
    clearOutputPath(p.output);
    logOutputDirectory(p.output);

    const foundation::Url outputURL = foundation::Url::fileURLWithPath(p.output);
    log("🟢 [Encoder] output URL: " + outputURL.absoluteString());
    log("🟢 [Encoder] output path: " + outputURL.path());

    // Only the exact text "mov" picks QuickTime; "mp4" or any other value writes MPEG-4.
    const media::FileType fileType = p.container == "mov" ? media::FileType::QuickTimeMovie : media::FileType::MPEG4;
    foundation::Result<std::shared_ptr<media::AssetWriter>> created = media::AssetWriter::create(outputURL, fileType);
    if (!created) {
        // The platform's error passes up unchanged.
        return std::move(created).takeError();
    }
    const std::shared_ptr<media::AssetWriter> writer = std::move(created).value();
    log("🟢 [Encoder] Writer created with profileLevel: " + std::string(profileLevelText));

    const media::VideoOutputSettings outputSettings{std::string(media::AVVideoCodecTypeH264), p.width, p.height};
    log("🟢 [Encoder] Video outputSettings: " + outputSettings.description());

    const std::shared_ptr<media::AssetWriterInput> input =
        media::AssetWriterInput::create(media::MediaType::Video, outputSettings);
    log("🟢 [Encoder] Created AVAssetWriterInput");
    input->setExpectsMediaDataInRealTime(false);

    if (!writer->canAddInput(*input)) {
        log("❌ [Encoder] Cannot add AVAssetWriterInput");
        // Code 10, when the writer refuses the input.
        return makeEncoderError(EncoderErrorCode::CannotAddWriterInput);
    }
    log("🟢 [Encoder] Adding input to writer");
    writer->addInput(input);
    log("🟢 [Encoder] Added writer input");

    const std::shared_ptr<media::PixelBufferAdaptor> adaptor =
        media::PixelBufferAdaptor::create(input, pixelBufferAttributes(p));
    log("🟢 [Encoder] PixelBufferAdaptor created: " + adaptor->description());
    {
        // Logged only, as "nil" when the adaptor has no pool yet; frames use the pool fetched
        // again after the writer starts.
        const std::shared_ptr<media::PixelBufferPool> earlyPool = adaptor->pixelBufferPool();
        log("🟢 [Encoder] PixelBufferAdaptor pool: " + (earlyPool ? earlyPool->description() : std::string("nil")));
    }

    if (!writer->startWriting()) {
        return writerFailure(*writer);
    }
    // The loop stamps frame n at n / fps, so with fps 30, frame 0 sits at 0 s and frame 30 at 1 s.
    writer->startSession(media::timeZero);

    const std::shared_ptr<media::PixelBufferPool> pool = adaptor->pixelBufferPool();
    if (!pool) {
        log("❌ [Encoder] Pixel buffer pool is nil");
        // Code 7 here; the loop itself reports a missing pool as code 4.
        return makeEncoderError(EncoderErrorCode::PixelBufferPoolCreationFailed);
    }
    log("✅ [Encoder] PixelBufferPool created: " + pool->description());

    // The loop's first error ends the job as it is.
    if (foundation::Result<void> frames = appendFrames(p, {*writer, *input, *adaptor}); !frames) {
        return frames;
    }

    log("🟢 [Encoder] Marking input as finished");
    // The input is marked finished before the writer is asked to finish, and finishAndWait returns
    // only after the handler has run, so the status read below is the writer's final one.
    input->markAsFinished();
    finishAndWait(*writer);

    log("✅ [Encoder] Writer finished with status: " + std::to_string(writer->status()));
    log("✅ [Encoder] Encoding complete: " + p.output);

    // Completed means success; any other final status becomes the writer's failure.
    if (writer->status() == static_cast<int>(media::WriterStatus::Completed)) {
        return {};
    }
    return writerFailure(*writer);
}

} // namespace marvolen::encoder
