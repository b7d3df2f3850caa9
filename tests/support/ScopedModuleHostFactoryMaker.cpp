/*
 * Swaps the given maker in through setMaker and keeps the one it returns, which the destructor
 * installs again.
 */
#include "tests/support/ScopedModuleHostFactoryMaker.h"

namespace marvolen::modules {

ScopedModuleHostFactoryMaker::ScopedModuleHostFactoryMaker(ModuleHostFactory::Maker maker)
    : previous_(ModuleHostFactory::setMaker(std::move(maker))) {}

ScopedModuleHostFactoryMaker::~ScopedModuleHostFactoryMaker() {
    ModuleHostFactory::setMaker(std::move(previous_));
}

} // namespace marvolen::modules
