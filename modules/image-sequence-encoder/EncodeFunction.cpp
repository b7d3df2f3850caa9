#include "modules/image-sequence-encoder/EncodeFunction.h"

#include "modules/image-sequence-encoder/EncodeJob.h"
#include "modules/image-sequence-encoder/EncoderError.h"
#include "modules/image-sequence-encoder/ResolveFilePath.h"
#include "platform/concurrency/CompletionHandle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TextCase.h"

#include <cmath>
#include <limits>

namespace marvolen::encoder {
namespace {

constexpr std::string_view defaultContainer = "mp4";

// A number as an integer of type T, its fraction dropped toward zero. Values beyond T's range saturate
// and NaN becomes 0, so no input makes the conversion undefined.
template <class T>
T truncatedInteger(double number) {
    if (std::isnan(number)) return 0;
    const double truncated = std::trunc(number);
    if (truncated <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (truncated >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(truncated);
}

const std::string* textOption(const modules::ValueMap& options, std::string_view key) {
    const auto it = options.find(key);
    return it == options.end() ? nullptr : it->second.asString();
}

// A text that names a file as it stands: the file system reads a path only up to its first NUL, so a
// text holding one would name another file.
bool isPathText(std::string_view text) {
    return text.find('\0') == std::string_view::npos;
}

// A text option that can name a file; a text holding a NUL is not one.
const std::string* pathOption(const modules::ValueMap& options, std::string_view key) {
    const std::string* text = textOption(options, key);
    return text && isPathText(*text) ? text : nullptr;
}

const double* numberOption(const modules::ValueMap& options, std::string_view key) {
    const auto it = options.find(key);
    return it == options.end() ? nullptr : it->second.asNumber();
}

} // namespace

foundation::Result<EncoderParams> readEncoderParams(const modules::ValueMap& options) {
    const std::string* folder = pathOption(options, "folder");
    if (!folder) return makeEncoderError(EncoderErrorCode::MissingOptions);
    const double* fps = numberOption(options, "fps");
    if (!fps) return makeEncoderError(EncoderErrorCode::MissingOptions);
    const double* width = numberOption(options, "width");
    if (!width) return makeEncoderError(EncoderErrorCode::MissingOptions);
    const double* height = numberOption(options, "height");
    if (!height) return makeEncoderError(EncoderErrorCode::MissingOptions);
    const std::string* output = pathOption(options, "output");
    if (!output) return makeEncoderError(EncoderErrorCode::MissingOptions);

    const std::string* container = textOption(options, "container");

    EncoderParams params;
    params.fps = truncatedInteger<std::int32_t>(*fps);
    params.width = truncatedInteger<std::int64_t>(*width);
    params.height = truncatedInteger<std::int64_t>(*height);
    params.container = container ? foundation::lowercased(*container) : std::string(defaultContainer);
    params.folder = resolveFilePath(*folder);
    params.output = resolveFilePath(*output);
    // A "file" URL's path is percent-decoded, and "%00" decodes to a NUL.
    if (!isPathText(params.folder) || !isPathText(params.output)) {
        return makeEncoderError(EncoderErrorCode::MissingOptions);
    }
    return params;
}

concurrency::Task<foundation::Result<std::string>> encode(modules::ValueMap options) {
    const EncoderParams params = MARVOLEN_CO_TRY(readEncoderParams(options));
    foundation::log("Encoding image sequence at " + params.folder + " to " + params.output);

    concurrency::CompletionHandle<std::string> handle;
    scheduleEncode(handle, params);
    foundation::Result<std::string> result = co_await handle;
    co_return result;
}

} // namespace marvolen::encoder
