#pragma once
// The application delegate, registered with the class runtime as "AppDelegate". Its launch makes the
// bundle delegate, the host factory over it and the main window, and has the factory start the root
// component "main" in that window; it answers true in every case. It keeps the three objects until it
// is destroyed, which releases the window, the bundle delegate and the factory, in that order.
//
// Links and activities go to two receivers, each asked once per event: open URL offers the URL to the
// subscriber fan-out first and asks the script host's linking service only when the fan-out answered
// false (absent options reach both as an empty map); continue user activity asks the linking service
// first and the fan-out always, answering true if either did. Both receivers get a handler that
// forwards what they restore, unchanged, to the given restoration handler; the delegate itself never
// calls it. Main thread only; the accessors take no lock.

#include "platform/modules-core/AppDelegateBase.h"
#include "platform/modules-core/ModuleHostFactoryDelegate.h"
#include "platform/script/HostFactory.h"
#include "platform/ui/Window.h"

#include <functional>
#include <memory>

namespace marvolen::app {

class AppDelegate : public modules::AppDelegateBase {
public:
    template <class T>
    using FieldAccess = std::function<void(std::shared_ptr<T>& field)>;

    AppDelegate();
    ~AppDelegate() override;

    bool didFinishLaunching(ui::Application& application, const ui::LaunchOptions* launchOptions) override;
    bool openURL(ui::Application& application, const foundation::Url& url, const ui::OpenURLOptions* options) override;
    bool continueUserActivity(ui::Application& application, const ui::UserActivity& activity,
                              ui::RestorationHandler restorationHandler) override;

    // The window property (the application-delegate protocol's), backed by the field window.
    std::shared_ptr<ui::Window> window() const override;
    void setWindow(std::shared_ptr<ui::Window> window) override;
    // Lends the field itself to the access, for the length of the call.
    virtual void accessWindow(const FieldAccess<ui::Window>& access);

    virtual std::shared_ptr<modules::ModuleHostFactoryDelegate> reactNativeDelegate() const;
    virtual void setReactNativeDelegate(std::shared_ptr<modules::ModuleHostFactoryDelegate> delegate);
    virtual void accessReactNativeDelegate(const FieldAccess<modules::ModuleHostFactoryDelegate>& access);

    virtual std::shared_ptr<script::HostFactory> reactNativeFactory() const;
    virtual void setReactNativeFactory(std::shared_ptr<script::HostFactory> factory);
    virtual void accessReactNativeFactory(const FieldAccess<script::HostFactory>& access);

private:
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<modules::ModuleHostFactoryDelegate> reactNativeDelegate_;
    std::shared_ptr<script::HostFactory> reactNativeFactory_;
};

} // namespace marvolen::app
