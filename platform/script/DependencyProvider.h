#pragma once
// What an application offers the script host, in six queries. The host reads them once, when a host
// factory starts. The answers are shared, immutable values: an implementation may hand out the same
// object on every call, and callers never change it. A list may be empty but is never absent.

#include "platform/foundation/ClassRuntime.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace marvolen::script {

using NameList = std::vector<std::string>;
using SharedNameList = std::shared_ptr<const NameList>;
// Component name to the class of its native view (a ComponentView).
using ComponentMap = std::map<std::string, const foundation::Class*, std::less<>>;
// Module name to the object that provides the native module (it answers moduleProviderOperation).
using ModuleProviderMap = std::map<std::string, std::shared_ptr<foundation::Object>, std::less<>>;

class DependencyProvider {
public:
    DependencyProvider() = default;
    DependencyProvider(const DependencyProvider&) = delete;
    DependencyProvider& operator=(const DependencyProvider&) = delete;
    virtual ~DependencyProvider() = default;

    virtual SharedNameList imageURLLoaderClassNames() const = 0;
    virtual SharedNameList imageDataDecoderClassNames() const = 0;
    virtual SharedNameList URLRequestHandlerClassNames() const = 0;
    // Names of the host's own core modules that must be set up on the main queue.
    virtual SharedNameList unstableModulesRequiringMainQueueSetup() const = 0;
    virtual std::shared_ptr<const ComponentMap> thirdPartyFabricComponents() const = 0;
    virtual std::shared_ptr<const ModuleProviderMap> moduleProviders() const = 0;
};

} // namespace marvolen::script
