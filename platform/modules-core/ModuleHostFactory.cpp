/*
 * Keeps one process-wide, mutex-guarded maker that make() consults. On each host start, it builds
 * a fresh application context, fills it with the registry's modules and installs them into the
 * host's script.
 */
#include "platform/modules-core/ModuleHostFactory.h"

#include "platform/foundation/ThreadSafety.h"
#include "platform/modules-core/FrameworkLog.h"
#include "platform/modules-core/ModuleRegistryLookup.h"
#include "platform/modules-core/ScriptModules.h"
#include "platform/ui/MainThread.h"

#include <utility>

namespace marvolen::modules {
namespace {

struct MakerSlot {
    foundation::Mutex mutex;
    ModuleHostFactory::Maker maker MARVOLEN_GUARDED_BY(mutex);
};

// The installed maker is process-wide so that code making a factory needs no extra parameter.
MakerSlot& makerSlot() {
    // The slot is a function-local static, made on first use with thread-safe initialisation.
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
        foundation::MutexLock lock(slot.mutex);
        // The maker is copied out here, and it is called after the lock is released, so it runs
        // without the slot's lock held.
        maker = slot.maker;
    }
    return maker ? maker(delegate) : std::make_shared<ModuleHostFactory>(delegate);
}

void ModuleHostFactory::prepareHost(script::ScriptHost& host) {
    MARVOLEN_CHECK_ON_MAIN_THREAD();
    // Each findModuleRegistry call makes a new registry instance, so the entitlements and the
    // module types come from two separate instances.
    auto context = std::make_shared<AppContext>(findModuleRegistry()->codeSignEntitlements());
    for (const ModuleEntry& entry : findModuleRegistry()->moduleTypes()) {
        std::shared_ptr<ModuleBase> module = entry.make(context);
        // The name is read before the move because module is empty afterwards, and the log line
        // still needs it.
        const std::string name = module->definition().name;
        if (!context->registerModule(std::move(module))) {
            frameworkLog("A second module named " + name + " was not registered");
        }
    }
    installScriptModules(host, *context);
    // The context is stored only after installation, so while this host is being prepared,
    // appContext() still gives the previous one.
    appContext_ = std::move(context);
}

ModuleHostFactory::Maker ModuleHostFactory::setMaker(Maker maker) {
    MakerSlot& slot = makerSlot();
    foundation::MutexLock lock(slot.mutex);
    // exchange hands back the previous maker, so a caller can put it back later.
    return std::exchange(slot.maker, std::move(maker));
}

} // namespace marvolen::modules
