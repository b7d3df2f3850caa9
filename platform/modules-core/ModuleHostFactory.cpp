#include "platform/modules-core/ModuleHostFactory.h"

#include <mutex>

namespace marvolen::modules {
namespace {

struct MakerSlot {
    std::mutex mutex;
    ModuleHostFactory::Maker maker;
};

// The installed maker is process-wide so that code making a factory needs no extra parameter.
MakerSlot& makerSlot() {
    static MakerSlot slot;
    return slot;
}

} // namespace

ModuleHostFactory::ModuleHostFactory(const std::shared_ptr<ModuleHostFactoryDelegate>& delegate)
    : script::HostFactory(delegate) {}

std::shared_ptr<ModuleHostFactory> ModuleHostFactory::make(const std::shared_ptr<ModuleHostFactoryDelegate>& delegate) {
    ModuleHostFactory::Maker maker;
    {
        MakerSlot& slot = makerSlot();
        std::lock_guard lock(slot.mutex);
        maker = slot.maker;
    }
    return maker ? maker(delegate) : std::make_shared<ModuleHostFactory>(delegate);
}

ScopedModuleHostFactoryMaker::ScopedModuleHostFactoryMaker(ModuleHostFactory::Maker maker) {
    MakerSlot& slot = makerSlot();
    std::lock_guard lock(slot.mutex);
    previous_ = std::exchange(slot.maker, std::move(maker));
}

ScopedModuleHostFactoryMaker::~ScopedModuleHostFactoryMaker() {
    MakerSlot& slot = makerSlot();
    std::lock_guard lock(slot.mutex);
    slot.maker = std::move(previous_);
}

} // namespace marvolen::modules
