/*
 * Implements the launch and link handling of the application delegate, plus get, set and access
 * methods for its three shared fields. Launch builds the bundle delegate and a host factory over
 * it, stores both, then makes and stores a window before it starts the root component, so window()
 * already answers during that start. The value launch returns is the subscriber fan-out's answer,
 * not a fixed true. Each event handler first checks that it runs on the main thread.
 */
#include "app/AppDelegate.h"

#include "app/ReactNativeDelegate.h"
#include "generated/ios/RCTAppDependencyProvider.h"
#include "platform/foundation/ClassRuntime.h"
#include "platform/modules-core/ModuleHostFactory.h"
#include "platform/modules-core/SubscriberFanOut.h"
#include "platform/script/Linking.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/Screen.h"

namespace marvolen::app {
namespace {

// The root component that the bundle registers and the window shows.
constexpr std::string_view rootModuleName = "main";

} // namespace

AppDelegate::AppDelegate() = default;

// The resets run in the reverse of declaration order, so the window is released first and the
// factory last, instead of the default member destruction order of factory, delegate, window.
AppDelegate::~AppDelegate() {
    window_.reset();
    reactNativeDelegate_.reset();
    reactNativeFactory_.reset();
}

bool AppDelegate::didFinishLaunching(ui::Application& application, const ui::LaunchOptions* launchOptions) {
    MARVOLEN_CHECK_ON_MAIN_THREAD();
    // The delegate must exist first because the factory is made over it; the dependency provider
    // is given to the delegate after that, and before the root component starts.
    auto delegate = std::make_shared<ReactNativeDelegate>();
    std::shared_ptr<script::HostFactory> factory = modules::ModuleHostFactory::make(delegate);
    delegate->setDependencyProvider(std::make_shared<generated::RCTAppDependencyProvider>());
    setReactNativeDelegate(delegate);
    setReactNativeFactory(factory);
    // The base class's host factory and reactNativeFactory_ end up holding the same factory
    // object.
    setHostFactory(factory);

    // The window covers the main screen's bounds, and it is stored before the start so the virtual
    // getter can return it.
    const ui::Rect bounds = ui::Screen::mainScreen().bounds();
    setWindow(std::make_shared<ui::Window>(bounds));

    const std::string_view moduleName = rootModuleName;
    const std::shared_ptr<ui::Window> shownWindow = window();
    std::optional<ui::LaunchOptions> options;
    // A null launch-options pointer becomes an empty optional; otherwise the options are passed on
    // by value.
    if (launchOptions != nullptr) options = *launchOptions;
    factory->startRootComponent(moduleName, shownWindow, std::move(options));

    // This runs only after the root component was started, and its answer becomes the launch
    // result.
    return modules::SubscriberFanOut::didFinishLaunching(application, launchOptions);
}

bool AppDelegate::openURL(ui::Application& application, const foundation::Url& url,
                          const ui::OpenURLOptions* options) {
    MARVOLEN_CHECK_ON_MAIN_THREAD();
    // Absent options become default options, so both receivers always get an object.
    const ui::OpenURLOptions passedOptions = options ? *options : ui::OpenURLOptions{};
    // A true answer from the fan-out ends the call, and the linking service is not asked.
    if (modules::SubscriberFanOut::openURL(application, url, passedOptions)) return true;
    return script::Linking::openURL(application, url, passedOptions);
}

bool AppDelegate::continueUserActivity(ui::Application& application, const ui::UserActivity& activity,
                                       ui::RestorationHandler restorationHandler) {
    MARVOLEN_CHECK_ON_MAIN_THREAD();
    // Both receivers get a handler that passes what they restore on to the given one, unchanged.
    const ui::RestorationHandler forward = [given = std::move(restorationHandler)](
                                               std::optional<ui::RestorableObjects> objects) {
        // An empty given handler is skipped, so receivers may call the forwarding handler even
        // when the caller passed none.
        if (given) given(std::move(objects));
    };
    // Both calls run before their results are combined, so the fan-out is asked even when linking
    // already handled the activity.
    const bool linkingHandled = script::Linking::continueUserActivity(application, activity, forward);
    const bool subscribersHandled = modules::SubscriberFanOut::continueUserActivity(application, activity, forward);
    return linkingHandled || subscribersHandled;
}

std::shared_ptr<ui::Window> AppDelegate::window() const {
    return window_;
}

void AppDelegate::setWindow(std::shared_ptr<ui::Window> window) {
    window_ = std::move(window);
}

// The access gets a reference to the field itself, so it may replace or reset the stored window.
void AppDelegate::accessWindow(const FieldAccess<ui::Window>& access) {
    access(window_);
}

std::shared_ptr<modules::ModuleHostFactoryDelegate> AppDelegate::reactNativeDelegate() const {
    return reactNativeDelegate_;
}

void AppDelegate::setReactNativeDelegate(std::shared_ptr<modules::ModuleHostFactoryDelegate> delegate) {
    reactNativeDelegate_ = std::move(delegate);
}

void AppDelegate::accessReactNativeDelegate(const FieldAccess<modules::ModuleHostFactoryDelegate>& access) {
    access(reactNativeDelegate_);
}

std::shared_ptr<script::HostFactory> AppDelegate::reactNativeFactory() const {
    return reactNativeFactory_;
}

void AppDelegate::setReactNativeFactory(std::shared_ptr<script::HostFactory> factory) {
    reactNativeFactory_ = std::move(factory);
}

void AppDelegate::accessReactNativeFactory(const FieldAccess<script::HostFactory>& access) {
    access(reactNativeFactory_);
}

} // namespace marvolen::app

MARVOLEN_REGISTER_CLASS(marvolen::app::AppDelegate, marvolen::modules::AppDelegateBase, "AppDelegate", {})
