#include "app/AppDelegate.h"

#include "app/ReactNativeDelegate.h"
#include "generated/ios/RCTAppDependencyProvider.h"
#include "platform/foundation/ClassRuntime.h"
#include "platform/modules-core/ModuleHostFactory.h"
#include "platform/ui/Screen.h"

namespace marvolen::app {
namespace {

// The root component that the bundle registers and the window shows.
constexpr std::string_view rootModuleName = "main";

} // namespace

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() {
    window_.reset();
    reactNativeDelegate_.reset();
    reactNativeFactory_.reset();
}

bool AppDelegate::didFinishLaunching(ui::Application& application, const ui::LaunchOptions* launchOptions) {
    auto delegate = std::make_shared<ReactNativeDelegate>();
    std::shared_ptr<script::HostFactory> factory = modules::ModuleHostFactory::make(delegate);
    delegate->setDependencyProvider(std::make_shared<generated::RCTAppDependencyProvider>());
    setReactNativeDelegate(delegate);
    setReactNativeFactory(factory);
    setHostFactory(factory);

    const ui::Rect bounds = ui::Screen::mainScreen().bounds();
    setWindow(std::make_shared<ui::Window>(bounds));

    const std::string_view moduleName = rootModuleName;
    const std::shared_ptr<ui::Window> shownWindow = window();
    std::optional<ui::LaunchOptions> options;
    if (launchOptions != nullptr) options = *launchOptions;
    factory->startRootComponent(moduleName, shownWindow, std::move(options));

    return modules::SubscriberFanOut::didFinishLaunching(application, launchOptions);
}

std::shared_ptr<ui::Window> AppDelegate::window() const {
    return window_;
}

void AppDelegate::setWindow(std::shared_ptr<ui::Window> window) {
    window_ = std::move(window);
}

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
