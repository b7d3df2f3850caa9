#pragma once
// The module-registry base: the class through which an application tells the module framework which
// native modules, application-delegate subscribers and host-delegate handlers it brings, and which
// code-signing entitlements it declares. An application derives from it, overrides the four
// operations and registers the class by name (ModuleRegistryLookup.h finds it).
//
// The base's own answers, which the framework also uses when it finds no registry: three empty lists
// and the entitlements without application groups. Every answer is a new value that the caller owns;
// the operations may run on any thread.

#include "platform/foundation/Object.h"
#include "platform/modules-core/AppContext.h"
#include "platform/modules-core/AppDelegateSubscriber.h"
#include "platform/modules-core/CodeSignEntitlements.h"
#include "platform/modules-core/HostDelegateHandlerPair.h"
#include "platform/modules-core/ModuleBase.h"

#include <memory>
#include <typeindex>
#include <vector>

namespace marvolen::modules {

// A module type the framework can make: the type's identity and its initialiser taking the application
// context. The made module gives its definition().
struct ModuleEntry {
    std::type_index type;
    std::shared_ptr<ModuleBase> (*make)(std::weak_ptr<AppContext> appContext);

    bool operator==(const ModuleEntry&) const = default;
};

template <class T>
ModuleEntry moduleEntry() {
    static_assert(std::is_base_of_v<ModuleBase, T>);
    return ModuleEntry{typeid(T), [](std::weak_ptr<AppContext> appContext) {
                           return std::shared_ptr<ModuleBase>(std::make_shared<T>(std::move(appContext)));
                       }};
}

using SubscriberType = TypeReference<AppDelegateSubscriber>;

class ModuleRegistryBase : public foundation::Object {
public:
    virtual std::vector<ModuleEntry> moduleTypes() const;
    virtual std::vector<SubscriberType> appDelegateSubscriberTypes() const;
    virtual std::vector<HostDelegateHandlerPair> hostDelegateHandlers() const;
    virtual CodeSignEntitlements codeSignEntitlements() const;
};

} // namespace marvolen::modules
