#pragma once
// Installs a maker for ModuleHostFactory::make() for its lifetime; the earlier one comes back after.

#include "platform/modules-core/ModuleHostFactory.h"

namespace marvolen::modules {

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
