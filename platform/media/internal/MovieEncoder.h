#pragma once
#ifndef MARVOLEN_MEDIA_INTERNAL
#error "internal to platform/media"
#endif
// The H.264 encoder and the MPEG-4 / QuickTime muxer of one file. It encodes 4:2:0 frames with
// libx264 (High profile, x264's default preset and rate factor, libavcodec's automatic thread count) and
// writes the packets into a PartialFile.
// Frame times are integers in the time base 1/timescale; the stream keeps them exactly, and the first
// frame presents at its own time even when B-frames make decoding start earlier.
// Not thread-safe: one thread (the writer's) drives it from open to finish.

#include "platform/foundation/Result.h"
#include "platform/media/AssetWriter.h"
#include "platform/media/internal/FFmpegHandles.h"
#include "platform/media/internal/PartialFile.h"

#include <cstdint>
#include <memory>

namespace marvolen::media {

struct MovieSettings {
    int width = 0;
    int height = 0;
    FileType fileType = FileType::MPEG4;
    int timescale = 1;
};

class MovieEncoder {
public:
    // Opens the encoder and the muxer over the file and writes the file's header.
    [[nodiscard]] static foundation::Result<std::unique_ptr<MovieEncoder>> open(const MovieSettings& settings,
                                                                                PartialFile& file);
    ~MovieEncoder();
    MovieEncoder(const MovieEncoder&) = delete;
    MovieEncoder& operator=(const MovieEncoder&) = delete;

    // Encodes one width x height YUV420P frame (its pts in 1/timescale) and writes what the encoder gives.
    [[nodiscard]] foundation::Result<void> encode(AVFrame& frame);

    // Drains the encoder and writes the file's index; the file itself stays open for its owner to commit.
    [[nodiscard]] foundation::Result<void> finish();

private:
    MovieEncoder() = default;
    [[nodiscard]] foundation::Result<void> writePackets();
    foundation::Error writeError(int code) const;

    PartialFile* file_ = nullptr;
    IOContextPtr io_;
    FormatContextPtr format_;
    CodecContextPtr codec_;
    AVStream* stream_ = nullptr; // owned by format_
    PacketPtr packet_;
};

} // namespace marvolen::media
