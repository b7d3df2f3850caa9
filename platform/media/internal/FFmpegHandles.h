#pragma once
#ifndef MARVOLEN_MEDIA_INTERNAL
#error "internal to platform/media"
#endif
// One owner for each FFmpeg handle the writer uses. Each deleter is the library's own free
// function for that handle.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace marvolen::media {

struct FormatContextDeleter {
    // Frees the context and its streams; the I/O context it writes through has its own owner.
    void operator()(AVFormatContext* context) const { avformat_free_context(context); }
};
struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct SwsContextDeleter {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct BufferPoolDeleter {
    void operator()(AVBufferPool* pool) const { av_buffer_pool_uninit(&pool); }
};
struct IOContextDeleter {
    // The I/O buffer may have been replaced by the library, so it is freed through the context.
    void operator()(AVIOContext* context) const {
        av_freep(&context->buffer);
        avio_context_free(&context);
    }
};

using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using SwsContextPtr = std::unique_ptr<SwsContext, SwsContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using IOContextPtr = std::unique_ptr<AVIOContext, IOContextDeleter>;
// The pool is freed once its last buffer has come back, so frames may outlive their maker.
using BufferPoolPtr = std::unique_ptr<AVBufferPool, BufferPoolDeleter>;

} // namespace marvolen::media
