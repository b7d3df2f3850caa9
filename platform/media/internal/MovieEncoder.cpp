/*
 * Sets up libx264 and an MP4 or QuickTime muxer whose bytes go through two callbacks into a
 * PartialFile, then turns frames into packets and packets into file bytes. open builds the muxer,
 * I/O context, codec, stream, header and packet in that order and returns at the first failing
 * step; whatever it built so far is released with the encoder. encode sends one frame, and
 * writePackets writes every packet ready at that moment. finish drains the encoder, writes the
 * trailer and pushes out the buffered bytes. Encoder failures become EncoderFailed, and muxer or
 * file failures become WriteFailed naming the file.
 */
#include "platform/media/internal/MovieEncoder.h"

#include "platform/foundation/PathComponents.h"
#include "platform/media/internal/MediaErrors.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <mutex>

namespace marvolen::media {
namespace {

// Bytes buffered between the muxer and the file: few system calls for a few megabytes a second.
constexpr int ioBufferSize = 256 * 1024;
// x264's own defaults are kept (preset medium, crf 23); only the profile is named.
constexpr const char* encoderName = "libx264";
constexpr const char* profile = "high";
// libavcodec picks the thread count from the number of cores, as the ffmpeg command line does.
constexpr int automaticThreads = 0;

// The I/O callbacks answer libavformat in its own terms: a failed call becomes the AVERROR of its errno.
int averrorOf(const foundation::Error& error) {
    // Errors from PartialFile carry an errno cause, so AVERROR negates it for libavformat; an
    // error without a cause reads as EIO.
    return error.cause() ? AVERROR(error.cause()->code) : AVERROR(EIO);
}

int writeToFile(void* opaque, std::uint8_t* data, int size) {
    auto* file = static_cast<PartialFile*>(opaque);
    const foundation::Result<void> written = file->write(data, static_cast<std::size_t>(size));
    // PartialFile::write loops until every byte is out, so success answers the whole size.
    return written ? size : averrorOf(written.error());
}

std::int64_t seekInFile(void* opaque, std::int64_t offset, int whence) {
    auto* file = static_cast<PartialFile*>(opaque);
    const foundation::Result<std::int64_t> answer =
        whence == AVSEEK_SIZE ? file->size() : file->seek(offset, whence & ~AVSEEK_FORCE);
    return answer ? answer.value() : averrorOf(answer.error());
}

foundation::Error encoderError(const std::string& what, int code) {
    return ffmpegWriterError(WriterErrorCode::EncoderFailed, what + ": " + avErrorText(code) + ".", code);
}

// The libraries report through the writer's errors; their own console lines are kept to real errors.
void quietLibraryLogs() {
    static std::once_flag once;
    // call_once sets the process-wide log level a single time, however many encoders open at once.
    std::call_once(once, [] { av_log_set_level(AV_LOG_ERROR); });
}

} // namespace

MovieEncoder::~MovieEncoder() = default;

foundation::Result<std::unique_ptr<MovieEncoder>> MovieEncoder::open(const MovieSettings& settings, PartialFile& file) {
    quietLibraryLogs();
    // Each handle is put into the encoder as soon as it exists, so an early return frees
    // everything built so far.
    std::unique_ptr<MovieEncoder> encoder(new MovieEncoder());
    encoder->file_ = &file;

    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName);
    if (!codec) {
        return writerError(WriterErrorCode::EncoderFailed, "The H.264 encoder (libx264) is not available.");
    }
    // Every file type other than QuickTimeMovie gets the mp4 muxer.
    const char* formatName = settings.fileType == FileType::QuickTimeMovie ? "mov" : "mp4";
    AVFormatContext* format = nullptr;
    if (const int error = avformat_alloc_output_context2(&format, nullptr, formatName, nullptr); error < 0) {
        return ffmpegWriterError(WriterErrorCode::WriteFailed,
                                 std::string("Cannot set up the ") + formatName + " muxer: " + avErrorText(error) + ".",
                                 error);
    }
    encoder->format_.reset(format);

    auto* ioBuffer = static_cast<std::uint8_t*>(av_malloc(ioBufferSize));
    if (!ioBuffer) {
        return encoderError("Cannot allocate the output buffer", AVERROR(ENOMEM));
    }
    // Write flag 1 and no read callback; the seek callback lets the muxer go back to bytes it
    // wrote earlier.
    encoder->io_.reset(avio_alloc_context(ioBuffer, ioBufferSize, 1, &file, nullptr, writeToFile, seekInFile));
    if (!encoder->io_) {
        // The context was not made, so the buffer still belongs here and must be freed by hand.
        av_free(ioBuffer);
        return encoderError("Cannot allocate the output context", AVERROR(ENOMEM));
    }
    format->pb = encoder->io_.get();
    format->flags |= AVFMT_FLAG_CUSTOM_IO;

    encoder->codec_.reset(avcodec_alloc_context3(codec));
    if (!encoder->codec_) {
        return encoderError("Cannot allocate the H.264 encoder", AVERROR(ENOMEM));
    }
    AVCodecContext* context = encoder->codec_.get();
    context->width = settings.width;
    context->height = settings.height;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick of 1/timescale; with timescale 600 the tick is 1/600 s and the nominal rate 600/1.
    context->time_base = AVRational{1, settings.timescale};
    context->framerate = AVRational{settings.timescale, 1};
    context->color_primaries = AVCOL_PRI_BT709;
    context->color_trc = AVCOL_TRC_BT709;
    context->colorspace = AVCOL_SPC_BT709;
    context->color_range = AVCOL_RANGE_MPEG;
    context->thread_count = automaticThreads;
    // Must be set before avcodec_open2, so the encoder puts its global headers in extradata for
    // the muxer.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) {
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    // libx264's own options live in priv_data and are read when the codec opens.
    if (const int error = av_opt_set(context->priv_data, "profile", profile, 0); error < 0) {
        return encoderError("Cannot ask the H.264 encoder for the High profile", error);
    }
    if (const int error = avcodec_open2(context, codec, nullptr); error < 0) {
        return encoderError("The H.264 encoder cannot be opened for " + std::to_string(settings.width) + "x" +
                                std::to_string(settings.height) + " frames",
                            error);
    }

    encoder->stream_ = avformat_new_stream(format, nullptr);
    if (!encoder->stream_) {
        return encoderError("Cannot add the video track", AVERROR(ENOMEM));
    }
    // Copied after avcodec_open2, so the track also gets the extradata the open produced.
    if (const int error = avcodec_parameters_from_context(encoder->stream_->codecpar, context); error < 0) {
        return encoderError("Cannot describe the video track", error);
    }
    // avformat_write_header may choose another time base for the stream, which is why packets are
    // rescaled later.
    encoder->stream_->time_base = context->time_base;
    encoder->stream_->avg_frame_rate = context->framerate;
    // The header goes out through writeToFile, so its failure is reported as a failure to write
    // the file.
    if (const int error = avformat_write_header(format, nullptr); error < 0) {
        return encoder->writeError(error);
    }

    encoder->packet_.reset(av_packet_alloc());
    if (!encoder->packet_) {
        return encoderError("Cannot allocate a packet", AVERROR(ENOMEM));
    }
    return encoder;
}

foundation::Result<void> MovieEncoder::encode(AVFrame& frame) {
    // The message shows the time as pts over the time base's denominator, such as "at 45/30 s".
    if (const int error = avcodec_send_frame(codec_.get(), &frame); error < 0) {
        return encoderError("The H.264 encoder refused the frame at " + std::to_string(frame.pts) + "/" +
                                std::to_string(codec_->time_base.den) + " s",
                            error);
    }
    return writePackets();
}

foundation::Result<void> MovieEncoder::finish() {
    // A null frame puts the encoder into draining, so writePackets runs until AVERROR_EOF.
    if (const int error = avcodec_send_frame(codec_.get(), nullptr); error < 0) {
        return encoderError("The H.264 encoder cannot be drained", error);
    }
    MARVOLEN_TRY(writePackets());
    if (const int error = av_write_trailer(format_.get()); error < 0) {
        return writeError(error);
    }
    // Bytes still in the 256 KiB buffer reach writeToFile only here, and a failure shows only in
    // io_->error.
    avio_flush(io_.get());
    if (io_->error < 0) {
        return writeError(io_->error);
    }
    return {};
}

foundation::Result<void> MovieEncoder::writePackets() {
    for (;;) {
        const int received = avcodec_receive_packet(codec_.get(), packet_.get());
        // EAGAIN means the encoder needs another frame; AVERROR_EOF comes only after draining.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
            return {};
        }
        if (received < 0) {
            return encoderError("The H.264 encoder failed", received);
        }
        packet_->stream_index = stream_->index;
        // Converts from the codec's 1/timescale to the time base the muxer settled on for the
        // stream.
        av_packet_rescale_ts(packet_.get(), codec_->time_base, stream_->time_base);
        // The muxer takes the packet's data and leaves the packet empty for the next one.
        if (const int error = av_interleaved_write_frame(format_.get(), packet_.get()); error < 0) {
            // On failure the packet may still hold data; unreferencing it leaves it empty for the
            // next receive.
            av_packet_unref(packet_.get());
            return writeError(error);
        }
    }
}

foundation::Error MovieEncoder::writeError(int code) const {
    return ffmpegWriterError(WriterErrorCode::WriteFailed,
                             "Cannot write the file " + foundation::quotedLastPathComponent(file_->finalPath()) + ": " +
                                 avErrorText(code) + ".",
                             code);
}

} // namespace marvolen::media
