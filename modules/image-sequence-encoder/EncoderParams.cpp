/*
 * Renders the request record as one line of log text, with its text fields quoted and escaped.
 */
#include "modules/image-sequence-encoder/EncoderParams.h"

namespace marvolen::encoder {
namespace {

// A text value in double quotes, with quotes, backslashes and control characters escaped.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // Only these five characters are escaped: a folder a"b\c shows as "a\"b\\c", and other
        // control characters pass through as they are.
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

} // namespace

std::string EncoderParams::description() const {
    return "EncoderParams(folder: " + quoted(folder) + ", fps: " + std::to_string(fps) +
           ", width: " + std::to_string(width) + ", height: " + std::to_string(height) +
           ", output: " + quoted(output) + ", container: " + quoted(container) + ")";
}

} // namespace marvolen::encoder
