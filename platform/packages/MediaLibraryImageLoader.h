#pragma once
// The media library package's stand-in loader of images by URL, registered by name. It loads nothing
// in this build; the host only learns its class name.

#include "platform/foundation/Object.h"

namespace marvolen::packages {

class MediaLibraryImageLoader : public foundation::Object {};

} // namespace marvolen::packages
