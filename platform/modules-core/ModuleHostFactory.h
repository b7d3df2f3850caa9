#pragma once
// The module framework's host factory, a kind of the script host's factory, made over the framework's
// delegate type. make() is how the framework's users get one: it builds a ModuleHostFactory, or what a
// ScopedModuleHostFactoryMaker installed (tests record the launch through it). Main thread only.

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
};

// Installs a maker for make() for its lifetime and restores the earlier one afterwards.
class ScopedModuleHostFactoryMaker {
public:
    explicit ScopedModuleHostFactoryMaker(ModuleHostFactory::Maker maker);
    ~ScopedModuleHostFactoryMaker();
    ScopedModuleHostFactoryMaker(const ScopedModuleHostFactoryMaker&) = delete;
    ScopedModuleHostFactoryMaker& operator=(const ScopedModuleHostFactoryMaker&) = delete;

private:
    ModuleHostFactory::Maker previous_;
};

} // namespace marvolen::modules
