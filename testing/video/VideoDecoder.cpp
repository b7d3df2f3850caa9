/*
 * Opens a container, picks its best video stream and decodes it through libavcodec's send/receive
 * interface. next first drains frames the decoder already holds, then feeds it that stream's
 * packets, and at the end of the file sends a null packet to flush it. One packet and one frame
 * are reused across calls, so each returned frame is overwritten by the following call.
 */
#include "testing/video/VideoDecoder.h"

#include <stdexcept>

namespace marvolen::testing {

VideoDecoder::VideoDecoder(const std::string& path, int threads) {
    AVFormatContext* raw = nullptr;
    // raw is handed to the owner only once the open has succeeded.
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) throw std::runtime_error("cannot open " + path);
    format_.reset(raw);
    if (avformat_find_stream_info(format_.get(), nullptr) < 0) throw std::runtime_error("no stream info in " + path);
    stream_ = av_find_best_stream(format_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream_ < 0) throw std::runtime_error("no video stream in " + path);
    const AVCodecParameters* parameters = format_->streams[stream_]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (codec == nullptr) throw std::runtime_error("no decoder for " + path);
    decoder_.reset(avcodec_alloc_context3(codec));
    if (!decoder_ || avcodec_parameters_to_context(decoder_.get(), parameters) < 0) {
        throw std::runtime_error("cannot set up the decoder");
    }
    // Set before avcodec_open2, which reads the thread count when it opens the decoder.
    decoder_->thread_count = threads;
    if (avcodec_open2(decoder_.get(), codec, nullptr) < 0) throw std::runtime_error("cannot open the decoder");
    packet_.reset(av_packet_alloc());
    frame_.reset(av_frame_alloc());
    if (!packet_ || !frame_) throw std::runtime_error("out of memory");
}

const AVFrame* VideoDecoder::next() {
    for (;;) {
        const int received = avcodec_receive_frame(decoder_.get(), frame_.get());
        if (received == 0) return frame_.get();
        if (received == AVERROR_EOF) return nullptr;
        // EAGAIN means the decoder wants more input; any other code besides a frame or EOF is
        // fatal.
        if (received != AVERROR(EAGAIN)) throw std::runtime_error("decode error");
        // After the flush packet there is no more input to give, so EAGAIN here also ends the
        // stream.
        if (flushed_) return nullptr;
        const int read = av_read_frame(format_.get(), packet_.get());
        if (read < 0) {
            // The end of the file: the decoder gives up the frames it still holds.
            flushed_ = true;
            avcodec_send_packet(decoder_.get(), nullptr);
            continue;
        }
        // Packets of other streams are dropped and count as sent.
        const bool ours = packet_->stream_index == stream_;
        const int sent = ours ? avcodec_send_packet(decoder_.get(), packet_.get()) : 0;
        av_packet_unref(packet_.get());
        if (sent < 0) throw std::runtime_error("decode error");
    }
}

} // namespace marvolen::testing
