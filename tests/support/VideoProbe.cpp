/*
 * Opens the file with the decoder to read the stream's parameters, scans the raw bytes for the
 * ftyp brand and colour box, then decodes every frame to packed RGB. psnr compares one such frame
 * with the RGB channels of an RGBA fixture.
 */
#include "tests/support/VideoProbe.h"

#include "testing/video/RgbConverter.h"
#include "testing/video/VideoDecoder.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>

namespace marvolen::testing {
namespace {

// libav's name lookups answer null for unknown codes; those become empty strings.
std::string orEmpty(const char* s) { return s ? s : ""; }

// The brand of the ftyp box at the start of the file, or empty.
std::string majorBrandOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Zeroed so that a file shorter than twelve bytes reads as having no ftyp.
    char head[12] = {};
    in.read(head, sizeof head);
    // Bytes 4 to 7 hold the first box's type; for ftyp, bytes 8 to 11 hold the major brand.
    return std::string(head + 4, 4) == "ftyp" ? std::string(head + 8, 4) : std::string();
}

std::optional<ColourBox> findColourBox(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The box sits in the sample description inside the movie box, never in the media data before it.
    const std::size_t movie = bytes.find("moov");
    const std::size_t at = movie == std::string::npos ? movie : bytes.find("colr", movie);
    // Fifteen bytes cover the type, kind, three codes and the nclx flag byte at offset 14; a
    // shorter tail counts as no box.
    if (at == std::string::npos || at + 15 > bytes.size()) {
        return std::nullopt;
    }
    // Big-endian: bytes 0x00 0x01 give 1.
    auto u16 = [&](std::size_t offset) {
        return (static_cast<unsigned char>(bytes[offset]) << 8) | static_cast<unsigned char>(bytes[offset + 1]);
    };
    ColourBox box;
    box.kind = bytes.substr(at + 4, 4);
    box.primaries = u16(at + 8);
    box.transfer = u16(at + 10);
    box.matrix = u16(at + 12);
    if (box.kind == "nclx") {
        // The top bit of the byte after the codes is the full-range flag; nclc leaves fullRange
        // empty.
        box.fullRange = (static_cast<unsigned char>(bytes[at + 14]) & 0x80) != 0;
    }
    return box;
}

} // namespace

VideoInfo probeVideo(const std::string& path) {
    VideoDecoder decoder(path, 1);
    const AVStream& stream = decoder.stream();
    const AVCodecParameters& parameters = *stream.codecpar;

    VideoInfo info;
    info.formatName = decoder.format().iformat->name;
    info.majorBrand = majorBrandOf(path);
    info.colourBox = findColourBox(path);
    info.codecName = orEmpty(avcodec_get_name(parameters.codec_id));
    info.profileName = orEmpty(avcodec_profile_name(parameters.codec_id, parameters.profile));
    info.pixelFormat = orEmpty(av_get_pix_fmt_name(static_cast<AVPixelFormat>(parameters.format)));
    info.colorSpace = orEmpty(av_color_space_name(parameters.color_space));
    info.colorPrimaries = orEmpty(av_color_primaries_name(parameters.color_primaries));
    info.colorTransfer = orEmpty(av_color_transfer_name(parameters.color_trc));
    info.colorRange = orEmpty(av_color_range_name(parameters.color_range));
    info.width = parameters.width;
    info.height = parameters.height;

    // Nearest-sample chroma: each pixel takes its own chroma sample, not a blend of its neighbours.
    RgbConverter converter(SWS_POINT | SWS_ACCURATE_RND);
    while (const AVFrame* frame = decoder.next()) {
        DecodedFrame decoded;
        // best_effort_timestamp still gives a time when a frame carries no pts.
        decoded.pts = frame->best_effort_timestamp;
        decoded.timeBaseNum = stream.time_base.num;
        decoded.timeBaseDen = stream.time_base.den;
        // Only the width is kept; the height follows from rgb's size divided by width * 3.
        decoded.width = frame->width;
        converter.convert(*frame, decoded.rgb);
        info.frames.push_back(std::move(decoded));
    }
    return info;
}

double psnr(const DecodedFrame& frame, const RgbaImage& expected) {
    const std::size_t pixels = std::size_t{expected.width} * expected.height;
    // Equal sizes keep both indexes in range: 3 bytes a pixel in the frame, 4 in the image, whose
    // alpha is skipped.
    if (frame.rgb.size() != pixels * 3) throw std::runtime_error("frame size differs from the expected image");
    double squared = 0;
    for (std::size_t i = 0; i < pixels; ++i) {
        for (int c = 0; c < 3; ++c) {
            const double d = double(frame.rgb[i * 3 + c]) - double(expected.pixels[i * 4 + c]);
            squared += d * d;
        }
    }
    const double mse = squared / double(pixels * 3);
    // Example: an MSE of 65.025 gives 10 * log10(65025 / 65.025) = 30 dB; a zero MSE answers
    // infinity instead of dividing by zero.
    return mse == 0 ? std::numeric_limits<double>::infinity() : 10 * std::log10(255.0 * 255.0 / mse);
}

} // namespace marvolen::testing
