/*
 * Maps a "file" URL to its path and returns any other text as given, logging which case it took.
 */
#include "modules/image-sequence-encoder/ResolveFilePath.h"

#include "modules/image-sequence-encoder/EncoderLog.h"
#include "platform/foundation/Url.h"

namespace marvolen::encoder {

std::string resolveFilePath(const std::string& text) {
    const std::optional<foundation::Url> url = foundation::Url::parse(text);
    // A plain path such as "/tmp/a" either fails to parse or has no "file" scheme, so it is
    // returned as is.
    if (url && url->scheme() && *url->scheme() == "file") {
        logStep("Detected file URL: " + url->description());
        return url->path();
    }
    logStep("Not a file URL: " + text);
    return text;
}

} // namespace marvolen::encoder
