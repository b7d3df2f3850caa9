/*
 * Holds a context's entitlements and configuration, and keeps registered modules by name along
 * with the order they were registered in.
 */
#include "platform/modules-core/AppContext.h"

#include "platform/modules-core/ModuleBase.h"

namespace marvolen::modules {

// config_ reads the member entitlements_, which is declared first and so already set, because the
// parameter has been moved from.
AppContext::AppContext(CodeSignEntitlements entitlements, std::optional<AppContextConfig> config)
    : entitlements_(std::move(entitlements)),
      config_(config ? std::move(*config) : AppContextConfig{entitlements_.appGroups}) {}

AppContext::~AppContext() = default;

bool AppContext::registerModule(std::shared_ptr<ModuleBase> module) {
    if (!module) return false;
    std::string name = module->definition().name;
    if (modules_.contains(name)) return false;
    names_.push_back(name);
    modules_.emplace(std::move(name), std::move(module));
    return true;
}

std::shared_ptr<ModuleBase> AppContext::module(std::string_view name) const {
    // The std::less<> comparator lets a string_view be looked up without building a string.
    const auto it = modules_.find(name);
    return it == modules_.end() ? nullptr : it->second;
}

} // namespace marvolen::modules
