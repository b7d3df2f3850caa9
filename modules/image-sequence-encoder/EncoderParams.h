#pragma once
// The record of one "encode" request: a plain value, immutable once built, copied into the job.

#include <cstdint>
#include <string>

namespace marvolen::encoder {

struct EncoderParams {
    std::string folder;     // the frames folder, a resolved path
    std::int32_t fps = 0;   // frames per second
    std::int64_t width = 0; // frame width in pixels
    std::int64_t height = 0;
    std::string output;    // the output file, a resolved path; the request's answer
    std::string container; // "mp4", or the option in lower case

    // EncoderParams(folder: "...", fps: 30, width: 1920, height: 1080, output: "...", container: "mp4")
    std::string description() const;
};

} // namespace marvolen::encoder
