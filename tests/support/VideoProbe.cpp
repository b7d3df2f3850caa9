#include "tests/support/VideoProbe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>

namespace marvolen::testing {
namespace {

struct FormatCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

std::string orEmpty(const char* s) { return s ? s : ""; }

std::vector<std::uint8_t> toRgb(const AVFrame& frame) {
    const bool limited = frame.color_range != AVCOL_RANGE_JPEG;
    const int matrix = frame.colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    std::unique_ptr<SwsContext, SwsFree> sws(sws_getContext(frame.width, frame.height,
                                                            static_cast<AVPixelFormat>(frame.format), frame.width,
                                                            frame.height, AV_PIX_FMT_RGB24,
                                                            SWS_POINT | SWS_ACCURATE_RND,
                                                            nullptr, nullptr, nullptr));
    if (!sws) throw std::runtime_error("sws_getContext failed");
    sws_setColorspaceDetails(sws.get(), sws_getCoefficients(matrix), limited ? 0 : 1, sws_getCoefficients(SWS_CS_ITU709),
                             1, 0, 1 << 16, 1 << 16);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(frame.width) * frame.height * 3);
    uint8_t* dst[1] = {rgb.data()};
    int dstStride[1] = {frame.width * 3};
    sws_scale(sws.get(), frame.data, frame.linesize, 0, frame.height, dst, dstStride);
    return rgb;
}

// The brand of the ftyp box at the start of the file, or empty.
std::string majorBrandOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[12] = {};
    in.read(head, sizeof head);
    return std::string(head + 4, 4) == "ftyp" ? std::string(head + 8, 4) : std::string();
}

std::optional<ColourBox> findColourBox(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The box sits in the sample description inside the movie box, never in the media data before it.
    const std::size_t movie = bytes.find("moov");
    const std::size_t at = movie == std::string::npos ? movie : bytes.find("colr", movie);
    if (at == std::string::npos || at + 15 > bytes.size()) {
        return std::nullopt;
    }
    auto u16 = [&](std::size_t offset) {
        return (static_cast<unsigned char>(bytes[offset]) << 8) | static_cast<unsigned char>(bytes[offset + 1]);
    };
    ColourBox box;
    box.kind = bytes.substr(at + 4, 4);
    box.primaries = u16(at + 8);
    box.transfer = u16(at + 10);
    box.matrix = u16(at + 12);
    if (box.kind == "nclx") {
        box.fullRange = (static_cast<unsigned char>(bytes[at + 14]) & 0x80) != 0;
    }
    return box;
}

} // namespace

VideoInfo probeVideo(const std::string& path) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
        throw std::runtime_error("cannot open " + path);
    }
    std::unique_ptr<AVFormatContext, FormatCloser> format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0) throw std::runtime_error("no stream info");
    const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) throw std::runtime_error("no video stream");
    AVStream* stream = format->streams[index];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    std::unique_ptr<AVCodecContext, CodecCloser> decoder(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(decoder.get(), stream->codecpar);
    decoder->thread_count = 1;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) throw std::runtime_error("cannot open decoder");

    VideoInfo info;
    info.formatName = format->iformat->name;
    info.majorBrand = majorBrandOf(path);
    info.colourBox = findColourBox(path);
    info.codecName = orEmpty(avcodec_get_name(stream->codecpar->codec_id));
    info.profileName = orEmpty(avcodec_profile_name(stream->codecpar->codec_id, stream->codecpar->profile));
    info.pixelFormat = orEmpty(av_get_pix_fmt_name(static_cast<AVPixelFormat>(stream->codecpar->format)));
    info.colorSpace = orEmpty(av_color_space_name(stream->codecpar->color_space));
    info.colorPrimaries = orEmpty(av_color_primaries_name(stream->codecpar->color_primaries));
    info.colorTransfer = orEmpty(av_color_transfer_name(stream->codecpar->color_trc));
    info.colorRange = orEmpty(av_color_range_name(stream->codecpar->color_range));
    info.width = stream->codecpar->width;
    info.height = stream->codecpar->height;

    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    auto drain = [&] {
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            DecodedFrame decoded;
            decoded.pts = frame->best_effort_timestamp;
            decoded.timeBaseNum = stream->time_base.num;
            decoded.timeBaseDen = stream->time_base.den;
            decoded.width = frame->width;
            decoded.rgb = toRgb(*frame);
            info.frames.push_back(std::move(decoded));
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        if (packet->stream_index == index) {
            if (avcodec_send_packet(decoder.get(), packet.get()) < 0) throw std::runtime_error("decode error");
            drain();
        }
        av_packet_unref(packet.get());
    }
    avcodec_send_packet(decoder.get(), nullptr);
    drain();
    return info;
}

double psnr(const DecodedFrame& frame, const RgbaImage& expected) {
    const std::size_t pixels = std::size_t{expected.width} * expected.height;
    if (frame.rgb.size() != pixels * 3) throw std::runtime_error("frame size differs from the expected image");
    double squared = 0;
    for (std::size_t i = 0; i < pixels; ++i) {
        for (int c = 0; c < 3; ++c) {
            const double d = double(frame.rgb[i * 3 + c]) - double(expected.pixels[i * 4 + c]);
            squared += d * d;
        }
    }
    const double mse = squared / double(pixels * 3);
    return mse == 0 ? std::numeric_limits<double>::infinity() : 10 * std::log10(255.0 * 255.0 / mse);
}

} // namespace marvolen::testing
