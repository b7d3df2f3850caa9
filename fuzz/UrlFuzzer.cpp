// Feeds arbitrary text to the URL parser and to the encoder's path resolution: no crash, no leak, and
// the promises callers rely on hold (a non-file text comes back unchanged; a path never ends in "/"
// unless it is the root).

#include "modules/image-sequence-encoder/ResolveFilePath.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        (void)marvolen::foundation::setLogSink([](std::string_view) {});
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);

    if (const auto url = marvolen::foundation::Url::parse(text)) {
        const std::string path = url->path();
        if (path.size() > 1 && path.back() == '/') std::abort();
        (void)url->scheme();
        const auto file = marvolen::foundation::Url::fileURLWithPath(path.empty() ? "/" : path);
        if (!file.isFileURL()) std::abort();
    }
    const std::string resolved = marvolen::encoder::resolveFilePath(text);
    const auto url = marvolen::foundation::Url::parse(text);
    const bool isFile = url && url->scheme() && *url->scheme() == "file";
    if (!isFile && resolved != text) std::abort();
    return 0;
}
