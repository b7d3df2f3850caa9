#pragma once
// The script host's linking service for URLs and user activities: two class-level operations that the
// application delegate calls on the main thread, each answering whether the event was handled. They
// go to the service in place (LinkingService.h).
//
// The default service delivers to the running hosts' link listeners (the functions a script gave to
// host.onLink): openURL calls every listener with the URL's text, hosts in the order they were made and
// listeners in the order they were registered, and answers true when at least one listener returned
// without throwing; with no listener it answers false. continueUserActivity delivers the text of the
// activity's web page URL the same way and answers likewise; an activity without one is not delivered
// and answers false. The service never calls the restoration handler. A listener that throws is
// logged through the host log. Tests may stand another service in with Linking::setService (main
// thread, while no event is being delivered).

#include "platform/foundation/Url.h"
#include "platform/script/LinkingService.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"

#include <memory>
#include <string_view>

namespace marvolen::script {

class ScriptHost;

class Linking {
public:
    static bool openURL(ui::Application& application, const foundation::Url& url, const ui::OpenURLOptions& options);
    static bool continueUserActivity(ui::Application& application, const ui::UserActivity& activity,
                                     ui::RestorationHandler restorationHandler);

    // Hosts announce themselves while they run (ScriptHost does; main thread only).
    static void addReceiver(ScriptHost* host);
    static void removeReceiver(ScriptHost* host);
    // Calls the link listeners of every running host with the text, as the default service does; true
    // when at least one returned without throwing. Main thread only.
    static bool deliverToHosts(std::string_view link);

    // Makes the class-level operations use the given service (the default one for null) and returns
    // the one it replaced. The seam through which tests stand in a service (their ScopedLinkingService).
    static std::shared_ptr<LinkingService> setService(std::shared_ptr<LinkingService> service);
};

} // namespace marvolen::script
