/*
 * Reduces each event to a URL's text and passes it to Linking::deliverToHosts, returning its
 * answer.
 */
#include "platform/script/LinkingService.h"

#include "platform/script/Linking.h"

namespace marvolen::script {

bool LinkingService::openURL(ui::Application&, const foundation::Url& url, const ui::OpenURLOptions&) {
    return Linking::deliverToHosts(url.absoluteString());
}

bool LinkingService::continueUserActivity(ui::Application&, const ui::UserActivity& activity, ui::RestorationHandler) {
    // An activity without a web page URL counts as unhandled: false.
    if (!activity.webpageURL) return false;
    return Linking::deliverToHosts(activity.webpageURL->absoluteString());
}

} // namespace marvolen::script
