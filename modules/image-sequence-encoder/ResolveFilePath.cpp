#include "modules/image-sequence-encoder/ResolveFilePath.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"

namespace marvolen::encoder {

std::string resolveFilePath(const std::string& text) {
    const std::optional<foundation::Url> url = foundation::Url::parse(text);
    if (url && url->scheme() && *url->scheme() == "file") {
        foundation::log("🟢 [Encoder] Detected file URL: " + url->description());
        return url->path();
    }
    foundation::log("🟢 [Encoder] Not a file URL: " + text);
    return text;
}

} // namespace marvolen::encoder
