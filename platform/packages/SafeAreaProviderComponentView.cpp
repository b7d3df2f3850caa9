/*
 * Registers SafeAreaProviderComponentView with the class runtime as a script::ComponentView, under
 * the view class name from PackageNames.h.
 */
#include "platform/packages/SafeAreaProviderComponentView.h"

#include "platform/foundation/ClassRuntime.h"
#include "platform/packages/PackageNames.h"

MARVOLEN_REGISTER_CLASS(marvolen::packages::SafeAreaProviderComponentView, marvolen::script::ComponentView,
                        marvolen::packages::safeAreaProviderViewClassName.data(), {})
