#pragma once
// The module framework's host factory, a kind of the script host's factory, made over the framework's
// delegate type. make() is how the framework's users get one: it builds a ModuleHostFactory, or what the
// maker installed with setMaker makes (tests record the launch through it). Main thread only.
//
// Each host it starts is connected to the framework before the bundle runs: the factory finds the
// module registry (ModuleRegistryLookup.h), makes a new application context with the registry's
// code-signing entitlements, makes every module type of the registry's moduleTypes, in list order,
// with that context, registers each under its definition's name (a name already taken is logged and
// the module dropped), and offers them to the script as host.modules (ScriptModules.h). The context
// lives until the next start replaces it or the factory goes.

#include "platform/modules-core/AppContext.h"
#include "platform/modules-core/ModuleHostFactoryDelegate.h"
#include "platform/script/HostFactory.h"

#include <functional>
#include <memory>

namespace marvolen::modules {

class ModuleHostFactory : public script::HostFactory {
public:
    using Maker = std::function<std::shared_ptr<ModuleHostFactory>(const std::shared_ptr<ModuleHostFactoryDelegate>&)>;

    explicit ModuleHostFactory(const std::shared_ptr<ModuleHostFactoryDelegate>& delegate);

    static std::shared_ptr<ModuleHostFactory> make(const std::shared_ptr<ModuleHostFactoryDelegate>& delegate);

    // Installs the maker make() uses (none: make builds a ModuleHostFactory) and returns the one it
    // replaced. The seam through which tests record a launch (their ScopedModuleHostFactoryMaker).
    static Maker setMaker(Maker maker);

    // The context of the last connected host; null before the first.
    const std::shared_ptr<AppContext>& appContext() const { return appContext_; }

protected:
    void prepareHost(script::ScriptHost& host) override;

private:
    std::shared_ptr<AppContext> appContext_;
};

} // namespace marvolen::modules
