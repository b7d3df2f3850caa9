/*
 * Each list is a function-local static shared_ptr, so every caller receives another reference to
 * one immutable list. Only the image URL loader list holds a name, the media library loader's; the
 * other two stay empty.
 */
#include "generated/ios/RCTModulesConformingToProtocolsProvider.h"

#include "platform/packages/PackageNames.h"

namespace marvolen::generated {

script::SharedNameList RCTModulesConformingToProtocolsProvider::imageURLLoaderClassNames() {
    static const script::SharedNameList names = std::make_shared<const script::NameList>(
        script::NameList{std::string(packages::mediaLibraryImageLoaderClassName)});
    return names;
}

script::SharedNameList RCTModulesConformingToProtocolsProvider::imageDataDecoderClassNames() {
    static const script::SharedNameList names = std::make_shared<const script::NameList>();
    return names;
}

script::SharedNameList RCTModulesConformingToProtocolsProvider::URLRequestHandlerClassNames() {
    static const script::SharedNameList names = std::make_shared<const script::NameList>();
    return names;
}

} // namespace marvolen::generated
