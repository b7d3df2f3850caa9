/*
 * Holds the application's one-entry class table, the loop that turns a table into live provider
 * objects, and the static that keeps the first result. moduleProviders passes the application's
 * table to buildModuleProviders once; tests may call buildModuleProviders with tables of their own
 * and get a fresh, mutable map on each call.
 */
#include "generated/ios/RCTModuleProviders.h"

#include "platform/foundation/ClassRuntime.h"
#include "platform/packages/PackageNames.h"
#include "platform/script/HostLog.h"
#include "platform/script/NativeModuleProvider.h"

namespace marvolen::generated {
namespace {

constexpr std::string_view logSourceFile = "generated/ios/RCTModuleProviders";
// The host's error level, at which a missing or unfit provider is reported.
constexpr int errorLevel = 3;
// The line numbers that the registry's two log lines carry.
constexpr int classNotFoundLine = 32;
constexpr int doesNotConformLine = 38;

// Joined on each call from the host's interface name; the %@ is left for hostLog to fill with the
// class name.
std::string doesNotConformFormat() {
    return "Module provider %@ does not conform to " + std::string(script::moduleProviderInterfaceName);
}

} // namespace

const RCTModuleProviders::ProviderClassTable& RCTModuleProviders::providerClassTable() {
    // Key and value are the same name: the module is registered under the name of its own provider
    // class.
    static const ProviderClassTable table = {
        {std::string(packages::webPageModuleName), std::string(packages::webPageModuleName)},
    };
    return table;
}

std::shared_ptr<script::ModuleProviderMap> RCTModuleProviders::buildModuleProviders(const ProviderClassTable& table) {
    auto providers = std::make_shared<script::ModuleProviderMap>();
    for (const auto& [moduleName, className] : table) {
        const foundation::Class* providerClass = foundation::classFromString(className);
        if (providerClass == nullptr) {
            script::hostLog(errorLevel, logSourceFile, classNotFoundLine,
                            "Module provider %@ cannot be found in the runtime", {className});
            continue;
        }
        std::shared_ptr<foundation::Object> provider = providerClass->makeInstance();
        // An instance that exists but lacks the operation is logged and dropped; its shared_ptr is
        // released at the end of this iteration.
        if (foundation::respondsToOperation(provider, script::moduleProviderOperation)) {
            providers->emplace(moduleName, std::move(provider));
        } else {
            script::hostLog(errorLevel, logSourceFile, doesNotConformLine, doesNotConformFormat(), {className});
        }
    }
    return providers;
}

std::shared_ptr<const script::ModuleProviderMap> RCTModuleProviders::moduleProviders() {
    static const std::shared_ptr<const script::ModuleProviderMap> providers = buildModuleProviders(providerClassTable());
    return providers;
}

} // namespace marvolen::generated
