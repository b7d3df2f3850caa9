#include "platform/modules-core/ModuleRegistryLookup.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/ClassRuntime.h"

namespace marvolen::modules {
namespace {

// A new registry of the class of that name, or none when there is no such class or it is no registry.
std::shared_ptr<ModuleRegistryBase> registryNamed(const std::string& name) {
    const foundation::Class* cls = foundation::classFromString(name);
    if (cls == nullptr || !cls->isSubclassOf<ModuleRegistryBase>()) return nullptr;
    return std::dynamic_pointer_cast<ModuleRegistryBase>(cls->makeInstance());
}

} // namespace

std::shared_ptr<ModuleRegistryBase> findModuleRegistry(const std::optional<std::string>& bundleName,
                                                       std::string_view className) {
    if (bundleName) {
        if (auto registry = registryNamed(*bundleName + "." + std::string(className))) return registry;
    }
    if (auto registry = registryNamed(std::string(className))) return registry;
    return std::make_shared<ModuleRegistryBase>();
}

std::shared_ptr<ModuleRegistryBase> findModuleRegistry() {
    const std::optional<std::string> bundleName =
        foundation::Bundle::mainBundle().objectForInfoDictionaryKey(foundation::Bundle::bundleNameKey);
    return findModuleRegistry(bundleName, moduleRegistryClassName);
}

} // namespace marvolen::modules
