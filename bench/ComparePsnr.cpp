// Measures how close a video comes to the PNG frames it was made from: decodes every frame, converts it
// back to 8-bit RGB with the matrix and range the stream is tagged with (untagged streams as BT.601
// limited range, as players take them), and prints the PSNR in dB over all frames and channels, from the
// total squared error. The conversion is bicubic with accurate rounding and full chroma interpolation,
// so that the measurement itself does not blur the chroma. Frames are matched to the PNGs of the folder
// in the order of their names; PNGs with alpha are composited over black. Usage:
//   rgb-psnr VIDEO FRAMES_FOLDER

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}
#include <spng.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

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
struct SpngFree {
    void operator()(spng_ctx* c) const { spng_ctx_free(c); }
};

struct RgbImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgb; // rows tightly packed
};

RgbImage readPng(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.eof() && in.fail()) throw std::runtime_error("cannot read " + path.string());
    std::unique_ptr<spng_ctx, SpngFree> ctx(spng_ctx_new(0));
    if (!ctx) throw std::runtime_error("spng_ctx_new failed");
    // Frames far larger than the library's default limits are what the large-frame benchmark uses.
    spng_set_image_limits(ctx.get(), 1u << 30, 1u << 30);
    spng_set_chunk_limits(ctx.get(), 1u << 30, 1u << 30);
    spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size());
    spng_ihdr ihdr{};
    if (const int e = spng_get_ihdr(ctx.get(), &ihdr)) throw std::runtime_error(path.string() + ": " + spng_strerror(e));
    std::size_t size = 0;
    if (const int e = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size)) {
        throw std::runtime_error(path.string() + ": " + spng_strerror(e));
    }
    std::vector<std::uint8_t> rgba(size);
    if (const int e = spng_decode_image(ctx.get(), rgba.data(), rgba.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS)) {
        throw std::runtime_error(path.string() + ": " + spng_strerror(e));
    }
    RgbImage image{ihdr.width, ihdr.height, std::vector<std::uint8_t>(size / 4 * 3)};
    for (std::size_t i = 0, n = size / 4; i < n; ++i) {
        const unsigned a = rgba[i * 4 + 3];
        for (int c = 0; c < 3; ++c) {
            image.rgb[i * 3 + c] = static_cast<std::uint8_t>((rgba[i * 4 + c] * a + 127) / 255);
        }
    }
    return image;
}

class RgbDecoder {
public:
    explicit RgbDecoder(const std::string& path) {
        AVFormatContext* raw = nullptr;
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
        decoder_->thread_count = 0;
        if (avcodec_open2(decoder_.get(), codec, nullptr) < 0) throw std::runtime_error("cannot open the decoder");
        packet_.reset(av_packet_alloc());
        frame_.reset(av_frame_alloc());
        if (!packet_ || !frame_) throw std::runtime_error("out of memory");
    }

    // The next frame in RGB, or false at the end of the stream.
    bool next(RgbImage& out) {
        for (;;) {
            const int received = avcodec_receive_frame(decoder_.get(), frame_.get());
            if (received == 0) {
                toRgb(out);
                av_frame_unref(frame_.get());
                return true;
            }
            if (received == AVERROR_EOF) return false;
            if (received != AVERROR(EAGAIN)) throw std::runtime_error("decode error");
            if (flushed_) return false;
            const int read = av_read_frame(format_.get(), packet_.get());
            if (read < 0) {
                flushed_ = true;
                avcodec_send_packet(decoder_.get(), nullptr);
                continue;
            }
            const bool ours = packet_->stream_index == stream_;
            const int sent = ours ? avcodec_send_packet(decoder_.get(), packet_.get()) : 0;
            av_packet_unref(packet_.get());
            if (sent < 0) throw std::runtime_error("decode error");
        }
    }

private:
    void toRgb(RgbImage& out) {
        const AVFrame& f = *frame_;
        if (!sws_ || f.width != swsWidth_ || f.height != swsHeight_ || f.format != swsFormat_ ||
            f.colorspace != swsMatrix_ || f.color_range != swsRange_) {
            sws_.reset(sws_getContext(f.width, f.height, static_cast<AVPixelFormat>(f.format), f.width, f.height,
                                      AV_PIX_FMT_RGB24, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr,
                                      nullptr, nullptr));
            if (!sws_) throw std::runtime_error("sws_getContext failed");
            const int matrix = f.colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_ITU601;
            const int fullRange = f.color_range == AVCOL_RANGE_JPEG ? 1 : 0;
            if (sws_setColorspaceDetails(sws_.get(), sws_getCoefficients(matrix), fullRange,
                                         sws_getCoefficients(SWS_CS_ITU709), 1, 0, 1 << 16, 1 << 16) < 0) {
                throw std::runtime_error("sws_setColorspaceDetails failed");
            }
            swsWidth_ = f.width;
            swsHeight_ = f.height;
            swsFormat_ = f.format;
            swsMatrix_ = f.colorspace;
            swsRange_ = f.color_range;
        }
        out.width = static_cast<std::uint32_t>(f.width);
        out.height = static_cast<std::uint32_t>(f.height);
        out.rgb.resize(std::size_t{out.width} * out.height * 3);
        std::uint8_t* dst[1] = {out.rgb.data()};
        int dstStride[1] = {f.width * 3};
        sws_scale(sws_.get(), f.data, f.linesize, 0, f.height, dst, dstStride);
    }

    std::unique_ptr<AVFormatContext, FormatCloser> format_;
    std::unique_ptr<AVCodecContext, CodecCloser> decoder_;
    std::unique_ptr<AVPacket, PacketFree> packet_;
    std::unique_ptr<AVFrame, FrameFree> frame_;
    std::unique_ptr<SwsContext, SwsFree> sws_;
    int stream_ = -1;
    bool flushed_ = false;
    int swsWidth_ = 0, swsHeight_ = 0, swsFormat_ = -1;
    AVColorSpace swsMatrix_ = AVCOL_SPC_UNSPECIFIED;
    AVColorRange swsRange_ = AVCOL_RANGE_UNSPECIFIED;
};

std::vector<std::filesystem::path> pngsIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".png") paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s VIDEO FRAMES_FOLDER\n", argv[0]);
        return 2;
    }
    try {
        const std::vector<std::filesystem::path> pngs = pngsIn(argv[2]);
        RgbDecoder decoder(argv[1]);
        RgbImage decoded;
        std::uint64_t squared = 0, samples = 0;
        std::size_t count = 0;
        while (decoder.next(decoded)) {
            if (count == pngs.size()) throw std::runtime_error("the video has more frames than the folder has PNGs");
            const RgbImage source = readPng(pngs[count]);
            if (source.width != decoded.width || source.height != decoded.height) {
                throw std::runtime_error("frame " + std::to_string(count) + " is " + std::to_string(decoded.width) +
                                         "x" + std::to_string(decoded.height) + ", its PNG " +
                                         std::to_string(source.width) + "x" + std::to_string(source.height));
            }
            for (std::size_t i = 0; i < source.rgb.size(); ++i) {
                const int d = int{decoded.rgb[i]} - int{source.rgb[i]};
                squared += static_cast<std::uint64_t>(d * d);
            }
            samples += source.rgb.size();
            ++count;
        }
        if (count == 0) throw std::runtime_error("the video has no frames");
        if (count != pngs.size()) {
            throw std::runtime_error("the video has " + std::to_string(count) + " frames, the folder " +
                                     std::to_string(pngs.size()) + " PNGs");
        }
        if (squared == 0) {
            std::printf("inf\n");
        } else {
            const double mse = static_cast<double>(squared) / static_cast<double>(samples);
            std::printf("%.3f\n", 10 * std::log10(255.0 * 255.0 / mse));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rgb-psnr: %s\n", e.what());
        return 1;
    }
    return 0;
}
