#pragma once
// The base of every native module. The framework makes a module with the application context, which
// the base keeps weakly; the module describes itself through definition().

#include "platform/modules-core/AppContext.h"
#include "platform/modules-core/ModuleDefinition.h"

#include <memory>

namespace marvolen::modules {

class ModuleBase {
public:
    explicit ModuleBase(std::weak_ptr<AppContext> appContext) : appContext_(std::move(appContext)) {}
    ModuleBase(const ModuleBase&) = delete;
    ModuleBase& operator=(const ModuleBase&) = delete;
    virtual ~ModuleBase() = default;

    std::shared_ptr<AppContext> appContext() const { return appContext_.lock(); }

    virtual ModuleDefinition definition() const = 0;

private:
    std::weak_ptr<AppContext> appContext_;
};

} // namespace marvolen::modules
