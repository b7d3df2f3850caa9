/*
 * Default implementations: launching succeeds, URLs and activities go unhandled, there is no
 * window, and a window given to setWindow is discarded.
 */
#include "platform/ui/ApplicationDelegate.h"

namespace marvolen::ui {

bool ApplicationDelegate::didFinishLaunching(Application&, const LaunchOptions*) {
    return true;
}

bool ApplicationDelegate::openURL(Application&, const foundation::Url&, const OpenURLOptions*) {
    return false;
}

// The restoration handler is dropped without being called.
bool ApplicationDelegate::continueUserActivity(Application&, const UserActivity&, RestorationHandler) {
    return false;
}

std::shared_ptr<Window> ApplicationDelegate::window() const {
    return nullptr;
}

void ApplicationDelegate::setWindow(std::shared_ptr<Window>) {}

} // namespace marvolen::ui
