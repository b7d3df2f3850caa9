#pragma once
// How the module framework finds the application's module registry: by class name in the class
// runtime. It tries "<CFBundleName>.ExpoModulesProvider" (when the main bundle's information has a
// CFBundleName), then "ExpoModulesProvider"; a class found under either name counts only when it
// derives from ModuleRegistryBase and makes an instance of it, and is passed over otherwise. When
// neither name gives such a class it answers an instance of the base. Every lookup makes a new
// instance; nothing is logged and nothing fails. Any thread.

#include "platform/modules-core/ModuleRegistryBase.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace marvolen::modules {

// The class name under which an application registers its module registry.
inline constexpr std::string_view moduleRegistryClassName = "ExpoModulesProvider";

std::shared_ptr<ModuleRegistryBase> findModuleRegistry();

// The same lookup with the bundle name and the registry's class name given.
std::shared_ptr<ModuleRegistryBase> findModuleRegistry(const std::optional<std::string>& bundleName,
                                                       std::string_view className);

} // namespace marvolen::modules
