#pragma once
// The registry of native-module providers: module name to the object that provides the module. The
// map is built once, on the first query from any thread (a concurrent first query waits for it), and
// then the same object is answered for the life of the process. Building looks each provider class up
// by name and makes one instance; a class that cannot be found, or whose instance does not answer the
// host's module-provider operation, is logged through the host log at the error level and left out.

#include "platform/script/DependencyProvider.h"

#include <map>
#include <memory>
#include <string>

namespace marvolen::generated {

class RCTModuleProviders {
public:
    // Module name to provider class name.
    using ProviderClassTable = std::map<std::string, std::string, std::less<>>;

    RCTModuleProviders() = delete;

    static std::shared_ptr<const script::ModuleProviderMap> moduleProviders();

    // The application's provider class table.
    static const ProviderClassTable& providerClassTable();

    // Builds a map from any table, with the same checks and log lines as moduleProviders (tests).
    static std::shared_ptr<script::ModuleProviderMap> buildModuleProviders(const ProviderClassTable& table);
};

} // namespace marvolen::generated
