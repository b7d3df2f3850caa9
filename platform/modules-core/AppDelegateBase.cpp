/*
 * Forwards the delegate's launch, open-URL and user-activity calls to the subscriber fan-out after
 * checking they arrive on the main thread, and loads the module registry when a delegate is made.
 */
#include "platform/modules-core/AppDelegateBase.h"

#include "platform/modules-core/ModuleRegistryLoad.h"
#include "platform/ui/MainThread.h"

namespace marvolen::modules {

AppDelegateBase::AppDelegateBase() {
    // Every construction makes this call, so a second delegate does not load the registry again.
    loadModuleRegistryOnce();
}

bool AppDelegateBase::didFinishLaunching(ui::Application& application, const ui::LaunchOptions* options) {
    MARVOLEN_CHECK_ON_MAIN_THREAD();
    return SubscriberFanOut::didFinishLaunching(application, options);
}

bool AppDelegateBase::openURL(ui::Application& application, const foundation::Url& url,
                              const ui::OpenURLOptions* options) {
    MARVOLEN_CHECK_ON_MAIN_THREAD();
    // A null options pointer becomes a default-made OpenURLOptions, because the fan-out takes a
    // reference.
    return SubscriberFanOut::openURL(application, url, options ? *options : ui::OpenURLOptions{});
}

bool AppDelegateBase::continueUserActivity(ui::Application& application, const ui::UserActivity& activity,
                                           ui::RestorationHandler restorationHandler) {
    MARVOLEN_CHECK_ON_MAIN_THREAD();
    return SubscriberFanOut::continueUserActivity(application, activity, std::move(restorationHandler));
}

void AppDelegateBase::setHostFactory(std::shared_ptr<script::HostFactory> factory) {
    // Moving in the new pointer drops this object's hold on any earlier factory.
    hostFactory_ = std::move(factory);
}

} // namespace marvolen::modules
