#pragma once
// The application delegate, registered with the class runtime as "AppDelegate". Its launch makes the
// bundle delegate, the host factory over it and the main window, and has the factory start the root
// component "main" in that window; it answers true in every case. It keeps the three objects until it
// is destroyed, which releases the window, the bundle delegate and the factory, in that order.
// Main thread only; the accessors take no lock.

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
