#pragma once
// Owners of the libav handles that decoding a written video needs, each freed by its library's own call.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace marvolen::testing {

struct FormatContextCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct SwsContextFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

using FormatContextOwner = std::unique_ptr<AVFormatContext, FormatContextCloser>;
using CodecContextOwner = std::unique_ptr<AVCodecContext, CodecContextFree>;
using PacketOwner = std::unique_ptr<AVPacket, PacketFree>;
using FrameOwner = std::unique_ptr<AVFrame, FrameFree>;
using SwsContextOwner = std::unique_ptr<SwsContext, SwsContextFree>;

} // namespace marvolen::testing
