/*
 * Registers MediaLibraryImageLoader with the class runtime as a foundation::Object, under its
 * class name from PackageNames.h.
 */
#include "platform/packages/MediaLibraryImageLoader.h"

#include "platform/foundation/ClassRuntime.h"
#include "platform/packages/PackageNames.h"

MARVOLEN_REGISTER_CLASS(marvolen::packages::MediaLibraryImageLoader, marvolen::foundation::Object,
                        marvolen::packages::mediaLibraryImageLoaderClassName.data(), {})
