/*
 * By default a subscriber handles no event and returns false from every handler, so a subclass
 * overrides only the events it names in handles().
 */
#include "platform/modules-core/AppDelegateSubscriber.h"

namespace marvolen::modules {

bool AppDelegateSubscriber::handles(SubscriberEvent) const {
    return false;
}

bool AppDelegateSubscriber::didFinishLaunching(ui::Application&, const ui::LaunchOptions*) {
    return false;
}

bool AppDelegateSubscriber::openURL(ui::Application&, const foundation::Url&, const ui::OpenURLOptions&) {
    return false;
}

bool AppDelegateSubscriber::continueUserActivity(ui::Application&, const ui::UserActivity&, ui::RestorationHandler) {
    return false;
}

} // namespace marvolen::modules
