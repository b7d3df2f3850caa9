/*
 * Registers SafeAreaViewComponentView with the class runtime as a script::ComponentView, under its
 * view class name from PackageNames.h.
 */
#include "platform/packages/SafeAreaViewComponentView.h"

#include "platform/foundation/ClassRuntime.h"
#include "platform/packages/PackageNames.h"

MARVOLEN_REGISTER_CLASS(marvolen::packages::SafeAreaViewComponentView, marvolen::script::ComponentView,
                        marvolen::packages::safeAreaViewClassName.data(), {})
