#pragma once
// Decodes the best video stream of a file frame by frame, for the tests and the benchmark that check
// what the encoder wrote. Every failure throws std::runtime_error saying what failed.

#include "testing/video/LibavOwners.h"

#include <string>

namespace marvolen::testing {

class VideoDecoder {
public:
    // threads is the decoder's thread count as libavcodec takes it (0 chooses by the processors).
    VideoDecoder(const std::string& path, int threads);

    const AVFormatContext& format() const { return *format_; }
    const AVStream& stream() const { return *format_->streams[stream_]; }

    // The next frame in presentation order, valid until the next call, or null at the end of the stream.
    const AVFrame* next();

private:
    FormatContextOwner format_;
    CodecContextOwner decoder_;
    PacketOwner packet_;
    FrameOwner frame_;
    int stream_ = -1;
    bool flushed_ = false;
};

} // namespace marvolen::testing
