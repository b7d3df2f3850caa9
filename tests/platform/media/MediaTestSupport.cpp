#include "MediaTestSupport.h"

#include "platform/foundation/Url.h"
#include "platform/media/AssetWriterInput.h"
#include "platform/media/PixelBufferAdaptor.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

namespace marvolen::media::testing {
namespace {

// The encoder's readiness poll.
constexpr auto kReadinessPoll = std::chrono::milliseconds(2);

} // namespace

Frame solidFrame(int width, int height, std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    Frame frame{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    for (std::size_t i = 0; i < frame.bgra.size(); i += 4) {
        frame.bgra[i] = blue;
        frame.bgra[i + 1] = green;
        frame.bgra[i + 2] = red;
        frame.bgra[i + 3] = 255;
    }
    return frame;
}

Frame patternFrame(int width, int height, int index) {
    Frame frame{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    // A smooth gradient that shifts with the index, and a 16-pixel block, brighter than what is around it,
    // whose place depends on the index. The block changes brightness more than colour, as 4:2:0 keeps
    // brightness edges sharp but spreads colour edges over two pixels.
    constexpr int kBlockBoost = 60;
    const int blockX = (index * 16) % std::max(16, width - 16);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &frame.bgra[(static_cast<std::size_t>(y) * width + x) * 4];
            const bool inBlock = x >= blockX && x < blockX + 16 && y >= 16 && y < 32;
            const int boost = inBlock ? kBlockBoost : 0;
            p[0] = static_cast<std::uint8_t>(std::min(255, x * 160 / width + boost));
            p[1] = static_cast<std::uint8_t>(std::min(255, y * 160 / height + boost));
            p[2] = static_cast<std::uint8_t>(std::min(255, (index * 37) % 160 + boost));
            p[3] = 255;
        }
    }
    return frame;
}

Frame noiseFrame(int width, int height, unsigned seed) {
    Frame frame{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    std::mt19937 generator(seed);
    for (auto& byte : frame.bgra) {
        byte = static_cast<std::uint8_t>(generator());
    }
    return frame;
}

void fillBuffer(PixelBuffer& buffer, const Frame& frame) {
    buffer.lockBaseAddress(LockFlags::ReadWrite);
    for (int y = 0; y < frame.height; ++y) {
        std::memcpy(buffer.baseAddress() + static_cast<std::size_t>(y) * buffer.bytesPerRow(),
                    &frame.bgra[static_cast<std::size_t>(y) * frame.width * 4],
                    static_cast<std::size_t>(frame.width) * 4);
    }
    buffer.unlockBaseAddress(LockFlags::ReadWrite);
}

WriteOutcome writeFrames(const std::string& path, FileType fileType, int width, int height, int fps,
                         const std::vector<Frame>& frames) {
    std::vector<Time> times;
    const Time frameDuration = timeMake(1, fps);
    for (std::size_t k = 0; k < frames.size(); ++k) {
        times.push_back(timeMultiply(frameDuration, static_cast<std::int32_t>(k)));
    }
    return writeFramesAt(path, fileType, width, height, frames, times);
}

WriteOutcome writeFramesAt(const std::string& path, FileType fileType, int width, int height,
                           const std::vector<Frame>& frames, const std::vector<Time>& times) {
    WriteOutcome outcome;
    auto created = AssetWriter::create(foundation::Url::fileURLWithPath(path), fileType);
    if (!created) {
        outcome.status = -1;
        outcome.error = created.error();
        return outcome;
    }
    std::shared_ptr<AssetWriter> writer = created.value();
    auto input = AssetWriterInput::create(MediaType::Video, VideoOutputSettings{"avc1", width, height});
    input->setExpectsMediaDataInRealTime(false);
    writer->addInput(input);
    auto adaptor = PixelBufferAdaptor::create(input, PixelBufferAttributes{kPixelFormat32BGRA, width, height});
    outcome.started = writer->startWriting();
    if (outcome.started) {
        writer->startSession(kTimeZero);
        for (std::size_t k = 0; k < frames.size(); ++k) {
            auto pool = adaptor->pixelBufferPool();
            if (!pool)
                break;
            PixelBufferRef buffer = pool->createPixelBuffer();
            if (!buffer)
                break;
            fillBuffer(*buffer, frames[k]);
            while (!input->isReadyForMoreMediaData() && writer->status() != 3) {
                std::this_thread::sleep_for(kReadinessPoll);
            }
            if (writer->status() == 3)
                break;
            if (adaptor->appendPixelBuffer(std::move(buffer), times[k])) {
                ++outcome.appended;
            }
        }
        input->markAsFinished();
    }
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    writer->finishWriting([&] {
        std::lock_guard lock(mutex);
        ++outcome.handlerCalls;
        finished = true;
        done.notify_all();
    });
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return finished; });
    lock.unlock();
    outcome.status = writer->status();
    outcome.error = writer->error();
    writer.reset(); // joins the writer's thread, so a second handler call would have shown by now
    return outcome;
}

DecodedVideo decodeVideo(const std::string& path) {
    DecodedVideo video;
    {
        std::ifstream in(path, std::ios::binary);
        char head[12] = {};
        in.read(head, sizeof head);
        if (std::string(head + 4, 4) == "ftyp") {
            video.majorBrand.assign(head + 8, 4);
        }
    }
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        ADD_FAILURE() << "cannot open " << path;
        return video;
    }
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> formatOwner(
        format, [](AVFormatContext* f) { avformat_close_input(&f); });
    avformat_find_stream_info(format, nullptr);
    video.formatName = format->iformat->name;
    const int streamIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (streamIndex < 0) {
        ADD_FAILURE() << "no video stream in " << path;
        return video;
    }
    AVStream* stream = format->streams[streamIndex];
    const AVCodecParameters* par = stream->codecpar;
    video.codecId = par->codec_id;
    video.profile = par->profile;
    video.pixelFormat = par->format;
    video.width = par->width;
    video.height = par->height;
    video.colorPrimaries = par->color_primaries;
    video.colorTransfer = par->color_trc;
    video.colorSpace = par->color_space;
    video.colorRange = par->color_range;
    video.timeBaseNum = stream->time_base.num;
    video.timeBaseDen = stream->time_base.den;

    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> decoder(
        avcodec_alloc_context3(codec), [](AVCodecContext* c) { avcodec_free_context(&c); });
    avcodec_parameters_to_context(decoder.get(), par);
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        ADD_FAILURE() << "cannot open the decoder";
        return video;
    }
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
    SwsContext* sws = nullptr;
    auto takeFrames = [&] {
        while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
            DecodedFrame decoded;
            decoded.pts = frame->best_effort_timestamp;
            decoded.bgra = Frame{frame->width, frame->height,
                                 std::vector<std::uint8_t>(static_cast<std::size_t>(frame->width) * frame->height * 4)};
            sws = sws_getCachedContext(sws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                       frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_POINT | SWS_ACCURATE_RND,
                                       nullptr, nullptr, nullptr);
            const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
            sws_setColorspaceDetails(sws, bt709, 0, bt709, 1, 0, 1 << 16, 1 << 16);
            std::uint8_t* dst[4] = {decoded.bgra.bgra.data()};
            int dstStride[4] = {frame->width * 4};
            sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
            video.frames.push_back(std::move(decoded));
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(format, packet.get()) >= 0) {
        if (packet->stream_index == streamIndex) {
            avcodec_send_packet(decoder.get(), packet.get());
            takeFrames();
        }
        av_packet_unref(packet.get());
    }
    avcodec_send_packet(decoder.get(), nullptr);
    takeFrames();
    sws_freeContext(sws);
    return video;
}

double psnr(const Frame& a, const Frame& b) {
    if (a.width != b.width || a.height != b.height) {
        return 0;
    }
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.bgra.size(); i += 4) {
        for (int c = 0; c < 3; ++c) {
            const double d = double(a.bgra[i + c]) - double(b.bgra[i + c]);
            sum += d * d;
            ++count;
        }
    }
    if (sum == 0) {
        return std::numeric_limits<double>::infinity();
    }
    const double mse = sum / double(count);
    return 10 * std::log10(255.0 * 255.0 / mse);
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

} // namespace marvolen::media::testing
