#pragma once
// An application-delegate subscriber: an object of a package that wants the application's events.
// It says which events it handles; the fan-out gives it only those. Main thread only.

#include "platform/foundation/Object.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"

namespace marvolen::modules {

enum class SubscriberEvent { Launch, OpenURL, ContinueUserActivity };

class AppDelegateSubscriber : public foundation::Object {
public:
    // Handles nothing by default.
    virtual bool handles(SubscriberEvent event) const;

    virtual bool didFinishLaunching(ui::Application& application, const ui::LaunchOptions* options);
    virtual bool openURL(ui::Application& application, const foundation::Url& url, const ui::OpenURLOptions& options);
    virtual bool continueUserActivity(ui::Application& application, const ui::UserActivity& activity,
                                      ui::RestorationHandler restorationHandler);
};

} // namespace marvolen::modules
