#pragma once
// The module framework's application-delegate base: a responder that is the application's delegate.
// It keeps a host factory of its own, given through the factory hand-over (which replaces and
// releases any earlier one). Its launch, open-URL and user-activity handling is the subscriber
// fan-out's and nothing else (absent open-URL options reach the fan-out as an empty map). Making the
// first one loads the module registry (ModuleRegistryLoad.h): applicationMain makes the delegate
// before it runs the main loop. Main thread only.

#include "platform/modules-core/SubscriberFanOut.h"
#include "platform/script/HostFactory.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Responder.h"

#include <memory>

namespace marvolen::modules {

class AppDelegateBase : public ui::Responder, public ui::ApplicationDelegate {
public:
    AppDelegateBase();

    bool didFinishLaunching(ui::Application& application, const ui::LaunchOptions* options) override;
    bool openURL(ui::Application& application, const foundation::Url& url, const ui::OpenURLOptions* options) override;
    bool continueUserActivity(ui::Application& application, const ui::UserActivity& activity,
                              ui::RestorationHandler restorationHandler) override;

    // The factory hand-over.
    virtual void setHostFactory(std::shared_ptr<script::HostFactory> factory);
    const std::shared_ptr<script::HostFactory>& hostFactory() const { return hostFactory_; }

private:
    std::shared_ptr<script::HostFactory> hostFactory_;
};

} // namespace marvolen::modules
