#pragma once
// The class names of the application's image URL loaders, image data decoders and URL request
// handlers. Each list is set once, on its first query from any thread, and the same object is
// answered afterwards; a list may be empty but is never absent.

#include "platform/script/DependencyProvider.h"

namespace marvolen::generated {

class RCTModulesConformingToProtocolsProvider {
public:
    RCTModulesConformingToProtocolsProvider() = delete;

    static script::SharedNameList imageURLLoaderClassNames();
    static script::SharedNameList imageDataDecoderClassNames();
    static script::SharedNameList URLRequestHandlerClassNames();
};

} // namespace marvolen::generated
