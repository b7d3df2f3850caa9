#pragma once
// The script host's factory: made over a factory delegate (kept weakly: the delegate's owner keeps it
// alive), it starts a root component of the delegate's bundle in a window.
//
// startRootComponent, on the main thread: asks the delegate for the bundle URL; reads the bundle;
// takes the delegate's dependency provider (if any) and reads its six answers, setting up the core
// modules it lists on the main thread; makes a ScriptHost, lets prepareHost add to it, runs the bundle;
// calls the named root's function with the initial properties { bundleURL: the URL's text,
// launchOptions: the options as an object, left out when there are none }; then puts a RootView into
// the window and makes the window key and visible. Any failure on that road (no bundle URL, an
// unreadable bundle, a script error, no such root) is logged through the host log and nothing starts:
// the window is left as it was. With no bundle URL the line reads "No bundle URL: nothing to run".
// A later start replaces the running host.

#include "platform/foundation/Object.h"
#include "platform/script/CoreModules.h"
#include "platform/script/DependencyProvider.h"
#include "platform/script/HostFactoryDelegate.h"
#include "platform/script/ScriptHost.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Window.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace marvolen::script {

// The six answers of a dependency provider, as a host read them when it started.
struct HostDependencies {
    SharedNameList imageURLLoaderClassNames;
    SharedNameList imageDataDecoderClassNames;
    SharedNameList URLRequestHandlerClassNames;
    SharedNameList modulesRequiringMainQueueSetup;
    std::shared_ptr<const ComponentMap> components;
    std::shared_ptr<const ModuleProviderMap> moduleProviders;
};

class HostFactory : public foundation::Object {
public:
    explicit HostFactory(const std::shared_ptr<HostFactoryDelegate>& delegate);
    ~HostFactory() override;

    std::shared_ptr<HostFactoryDelegate> delegate() const { return delegate_.lock(); }

    virtual void startRootComponent(std::string_view moduleName, const std::shared_ptr<ui::Window>& window,
                                    std::optional<ui::LaunchOptions> launchOptions);

    // The running host after a successful start; null before and after a failed one.
    ScriptHost* host() const { return host_.get(); }
    // What the last start read from the dependency provider; empty without one.
    const std::optional<HostDependencies>& dependencies() const { return dependencies_; }
    const std::vector<std::shared_ptr<CoreModule>>& coreModules() const { return coreModules_; }

protected:
    // Called with a new host before the bundle runs.
    virtual void prepareHost(ScriptHost& host);

private:
    void readDependencies(const HostFactoryDelegate& delegate);

    std::weak_ptr<HostFactoryDelegate> delegate_;
    std::optional<HostDependencies> dependencies_;
    std::vector<std::shared_ptr<CoreModule>> coreModules_;
    std::unique_ptr<ScriptHost> host_;
};

} // namespace marvolen::script
