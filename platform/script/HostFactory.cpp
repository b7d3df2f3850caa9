/*
 * Starts a script host for a root component. It checks that it is on the main thread, takes the
 * bundle URL from the weakly held delegate, and reads the bundle file. It then reads the
 * dependency provider's answers, sets up the core modules they list, runs the bundle in a fresh
 * ScriptHost, and starts the named root with properties built from the bundle URL and the launch
 * options. Every step that fails logs an error and returns, and host_ stays null because it is
 * cleared first. The host is kept, and the window given a RootView, only after the root has
 * started.
 */
#include "platform/script/HostFactory.h"

#include "platform/script/HostLog.h"
#include "platform/script/RootView.h"
#include "platform/ui/MainThread.h"

#include <fstream>
#include <sstream>

namespace marvolen::script {
namespace {

// The file name that every log line from here carries.
constexpr std::string_view sourceFile = "platform/script/HostFactory";

// Declared ahead because it and optionsToObject call each other for nested launch options.
JSValueRef anyToValue(JSContextRef context, const std::any& value);

// Turns each option into a property of a fresh plain object, for example {"debug": true, "port":
// 8081} becomes { debug: true, port: 8081 }.
JSObjectRef optionsToObject(JSContextRef context, const ui::LaunchOptions& options) {
    JSObjectRef object = JSObjectMake(context, nullptr, nullptr);
    for (const auto& [key, value] : options) setProperty(context, object, key, anyToValue(context, value));
    return object;
}

// Launch options hold values of any kind; those the script can hold arrive as they are, others as null.
JSValueRef anyToValue(JSContextRef context, const std::any& value) {
    if (const auto* text = std::any_cast<std::string>(&value)) return makeString(context, *text);
    if (const auto* text = std::any_cast<const char*>(&value)) return makeString(context, *text);
    if (const auto* flag = std::any_cast<bool>(&value)) return JSValueMakeBoolean(context, *flag);
    if (const auto* number = std::any_cast<double>(&value)) return JSValueMakeNumber(context, *number);
    // std::any_cast matches only the exact stored type, so each integer width needs its own case;
    // a float or an unsigned value falls through to null.
    if (const auto* number = std::any_cast<int>(&value)) return JSValueMakeNumber(context, *number);
    if (const auto* number = std::any_cast<long>(&value)) return JSValueMakeNumber(context, static_cast<double>(*number));
    if (const auto* number = std::any_cast<long long>(&value)) {
        return JSValueMakeNumber(context, static_cast<double>(*number));
    }
    if (const auto* url = std::any_cast<foundation::Url>(&value)) return makeString(context, url->absoluteString());
    // A nested option map becomes a nested object by recursion.
    if (const auto* map = std::any_cast<ui::LaunchOptions>(&value)) return optionsToObject(context, *map);
    return JSValueMakeNull(context);
}

// Binary mode keeps the bytes as they are. An empty file gives an empty text rather than none,
// while a file that cannot be opened or a failed read gives none.
std::optional<std::string> readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream contents;
    contents << file.rdbuf();
    if (file.bad()) return std::nullopt;
    return std::move(contents).str();
}

} // namespace

HostFactory::HostFactory(const std::shared_ptr<HostFactoryDelegate>& delegate) : delegate_(delegate) {}

HostFactory::~HostFactory() = default;

void HostFactory::prepareHost(ScriptHost&) {}

// Forgets what an earlier start read before anything else, so a start whose delegate has no
// provider leaves dependencies() and coreModules() empty rather than stale.
void HostFactory::readDependencies(const HostFactoryDelegate& delegate) {
    dependencies_.reset();
    coreModules_.clear();
    const std::shared_ptr<DependencyProvider>& provider = delegate.dependencyProvider();
    if (!provider) return;
    dependencies_ = HostDependencies{
        provider->imageURLLoaderClassNames(),   provider->imageDataDecoderClassNames(),
        provider->URLRequestHandlerClassNames(), provider->unstableModulesRequiringMainQueueSetup(),
        provider->thirdPartyFabricComponents(), provider->moduleProviders(),
    };
    // A null list makes no core modules.
    if (!dependencies_->modulesRequiringMainQueueSetup) return;
    for (const std::string& name : *dependencies_->modulesRequiringMainQueueSetup) {
        std::shared_ptr<CoreModule> module = makeCoreModule(name);
        // An unknown name is logged as a warning and skipped; the names after it are still set up.
        if (!module) {
            hostLog(HostLogLevel::Warning, sourceFile, __LINE__, "No core module named %@", {name});
            continue;
        }
        // On the main thread, because startRootComponent checked that before calling here.
        module->setUpOnMainQueue();
        coreModules_.push_back(std::move(module));
    }
}

void HostFactory::startRootComponent(std::string_view moduleName, const std::shared_ptr<ui::Window>& window,
                                     std::optional<ui::LaunchOptions> launchOptions) {
    if (!ui::isMainThread()) {
        hostLog(HostLogLevel::Error, sourceFile, __LINE__, "The host starts on the main thread only");
        return;
    }
    // Cleared before any check, so a failed start leaves host() null and the previous host is
    // gone.
    host_.reset();
    // The delegate is held weakly; once its owner drops it, there is no bundle URL and the start
    // stops just below.
    const std::shared_ptr<HostFactoryDelegate> delegate = delegate_.lock();
    const std::optional<foundation::Url> bundleURL = delegate ? delegate->bundleURL() : std::nullopt;
    if (!bundleURL) {
        hostLog(HostLogLevel::Error, sourceFile, __LINE__, "No bundle URL: nothing to run");
        return;
    }
    // Only a file URL can be read here; any other URL is logged and nothing runs.
    if (!bundleURL->isFileURL()) {
        hostLog(HostLogLevel::Error, sourceFile, __LINE__, "The bundle URL %@ is not a file: nothing to run",
                {bundleURL->absoluteString()});
        return;
    }
    const std::optional<std::string> source = readFile(bundleURL->path());
    if (!source) {
        hostLog(HostLogLevel::Error, sourceFile, __LINE__, "Cannot read the bundle at %@: nothing to run",
                {bundleURL->path()});
        return;
    }
    // Reached only with a live delegate, since a missing one yields no bundle URL above.
    readDependencies(*delegate);

    auto host = std::make_unique<ScriptHost>();
    // prepareHost sees the new host before the bundle runs, so whatever it adds is there for the
    // bundle's code.
    prepareHost(*host);
    if (foundation::Result<void> ran = host->evaluate(*source, bundleURL->absoluteString()); !ran) {
        hostLog(HostLogLevel::Error, sourceFile, __LINE__, "The bundle failed: %@", {ran.error().localizedDescription()});
        return;
    }

    JSGlobalContextRef context = host->context();
    // The properties object is made in the new host's own context so the root function can take
    // it.
    JSObjectRef properties = JSObjectMake(context, nullptr, nullptr);
    setProperty(context, properties, "bundleURL", makeString(context, bundleURL->absoluteString()));
    if (launchOptions) setProperty(context, properties, "launchOptions", optionsToObject(context, *launchOptions));
    if (foundation::Result<JSValueRef> started = host->startRoot(moduleName, properties); !started) {
        hostLog(HostLogLevel::Error, sourceFile, __LINE__, "The root component %@ did not start: %@",
                {moduleName, started.error().localizedDescription()});
        return;
    }
    // Kept only now, after the root started. A window is touched only on success, and a null
    // window still leaves the host running.
    host_ = std::move(host);
    if (window) {
        window->setRootView(std::make_shared<RootView>(std::string(moduleName)));
        window->makeKeyAndVisible();
    }
}

} // namespace marvolen::script
