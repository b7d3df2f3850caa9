#include "platform/media/internal/FrameConverter.h"

#include "platform/media/internal/MediaErrors.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <climits>

namespace marvolen::media {
namespace {

// Slices converted side by side: conversion runs beside the encoder, so two keep it ahead of x264 without
// taking cores from it.
constexpr int conversionThreads = 2;
// libswscale's brightness, contrast and saturation in 16.16 fixed point: unchanged.
constexpr int neutralBrightness = 0;
constexpr int unitContrast = 1 << 16;
constexpr int unitSaturation = 1 << 16;
// The chroma planes are filtered down with a bicubic kernel, which keeps colour edges sharper than a
// bilinear one; accurate rounding costs next to nothing beside it. Full horizontal chroma interpolation
// only changes conversions to RGB, so it is not asked for.
constexpr std::int64_t scaleFlags = SWS_BICUBIC | SWS_ACCURATE_RND;
// Plane alignment of the frames handed to the encoder, for its vector loads.
constexpr int frameAlignment = 64;

foundation::Error conversionError(const std::string& what, int code) {
    return ffmpegWriterError(WriterErrorCode::EncoderFailed,
                             "Cannot " + what + " for BGRA to 4:2:0 conversion: " + avErrorText(code) + ".", code);
}

// The pixel buffer's memory belongs to its pool; the reference handed to the scaler only borrows it.
void keepMemory(void*, std::uint8_t*) {}

} // namespace

foundation::Result<std::unique_ptr<FrameConverter>> FrameConverter::create(int width, int height) {
    SwsContextPtr context(sws_alloc_context());
    if (!context) {
        return conversionError("make the scaler", AVERROR(ENOMEM));
    }
    const struct {
        const char* name;
        std::int64_t value;
    } options[] = {
        {"srcw", width},
        {"srch", height},
        {"src_format", AV_PIX_FMT_BGRA},
        {"dstw", width},
        {"dsth", height},
        {"dst_format", AV_PIX_FMT_YUV420P},
        {"sws_flags", scaleFlags},
        {"threads", conversionThreads},
    };
    for (const auto& option : options) {
        if (const int error = av_opt_set_int(context.get(), option.name, option.value, 0); error < 0) {
            return conversionError(std::string("set the option ") + option.name, error);
        }
    }
    if (const int error = sws_init_context(context.get(), nullptr, nullptr); error < 0) {
        return conversionError("set up the scaler", error);
    }
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    constexpr int fullRange = 1;
    constexpr int limitedRange = 0;
    if (sws_setColorspaceDetails(context.get(), bt709, fullRange, bt709, limitedRange, neutralBrightness,
                                 unitContrast, unitSaturation) < 0) {
        return conversionError("set the BT.709 coefficients", AVERROR(EINVAL));
    }

    FramePtr source(av_frame_alloc());
    if (!source) {
        return conversionError("allocate a frame", AVERROR(ENOMEM));
    }
    source->format = AV_PIX_FMT_BGRA;
    source->width = width;
    source->height = height;
    const int size = av_image_get_buffer_size(AV_PIX_FMT_YUV420P, width, height, frameAlignment);
    if (size < 0) {
        return conversionError("size the 4:2:0 frames", size);
    }
    BufferPoolPtr pool(av_buffer_pool_init(static_cast<std::size_t>(size) + frameAlignment, nullptr));
    if (!pool) {
        return conversionError("make the 4:2:0 frame pool", AVERROR(ENOMEM));
    }
    return std::unique_ptr<FrameConverter>(
        new FrameConverter(std::move(context), std::move(source), std::move(pool), width, height));
}

foundation::Result<FramePtr> FrameConverter::convert(PixelBuffer& buffer) {
    FramePtr frame(av_frame_alloc());
    if (!frame) {
        return conversionError("allocate a frame", AVERROR(ENOMEM));
    }
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width_;
    frame->height = height_;
    frame->color_primaries = AVCOL_PRI_BT709;
    frame->color_trc = AVCOL_TRC_BT709;
    frame->colorspace = AVCOL_SPC_BT709;
    frame->color_range = AVCOL_RANGE_MPEG;
    frame->buf[0] = av_buffer_pool_get(pool_.get());
    if (!frame->buf[0]) {
        return conversionError("take a 4:2:0 frame from the pool", AVERROR(ENOMEM));
    }
    // The pool's buffers come from av_malloc, whose alignment may be less than the planes want.
    std::uint8_t* start = frame->buf[0]->data;
    start += (frameAlignment - reinterpret_cast<std::uintptr_t>(start) % frameAlignment) % frameAlignment;
    if (const int error = av_image_fill_arrays(frame->data, frame->linesize, start, AV_PIX_FMT_YUV420P, width_, height_,
                                               frameAlignment);
        error < 0) {
        return conversionError("lay out the 4:2:0 frame", error);
    }

    if (buffer.bytesPerRow() > static_cast<std::size_t>(INT_MAX)) {
        return conversionError("read the pixel buffer", AVERROR(EINVAL));
    }
    buffer.lockBaseAddress(LockFlags::ReadOnly);
    // The scaler takes a reference to its source; a frame without one would be copied whole first.
    const std::size_t size = buffer.bytesPerRow() * static_cast<std::size_t>(buffer.height());
    source_->buf[0] = av_buffer_create(buffer.baseAddress(), size, keepMemory, nullptr, AV_BUFFER_FLAG_READONLY);
    if (!source_->buf[0]) {
        buffer.unlockBaseAddress(LockFlags::ReadOnly);
        return conversionError("read the pixel buffer", AVERROR(ENOMEM));
    }
    source_->data[0] = buffer.baseAddress();
    source_->linesize[0] = static_cast<int>(buffer.bytesPerRow());
    const int error = sws_scale_frame(context_.get(), frame.get(), source_.get());
    av_buffer_unref(&source_->buf[0]);
    source_->data[0] = nullptr;
    buffer.unlockBaseAddress(LockFlags::ReadOnly);
    if (error < 0) {
        return conversionError("convert a frame", error);
    }
    return frame;
}

} // namespace marvolen::media
