/*
 * Registers the web page view class by name under ComponentView, with no operations.
 */
#include "platform/packages/WebPageView.h"

#include "platform/foundation/ClassRuntime.h"
#include "platform/packages/PackageNames.h"

MARVOLEN_REGISTER_CLASS(marvolen::packages::WebPageView, marvolen::script::ComponentView,
                        marvolen::packages::webPageViewName.data(), {})
