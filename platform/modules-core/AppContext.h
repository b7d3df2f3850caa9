#pragma once
// The application context that the module framework makes and hands to every module it creates.
//
// A context holds the code-signing entitlements it was made with and its configuration: a context made
// without a configuration takes the entitlements' application-group list into its default one. It
// keeps the modules registered in it under their definitions' names; the first module of a name is
// kept and a later one of the same name is refused. Main thread only; no lock is taken.

#include "platform/modules-core/CodeSignEntitlements.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marvolen::modules {

class ModuleBase;

struct AppContextConfig {
    std::optional<std::vector<std::string>> appGroups;
};

class AppContext {
public:
    AppContext() = default;
    explicit AppContext(CodeSignEntitlements entitlements, std::optional<AppContextConfig> config = std::nullopt);
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;
    virtual ~AppContext();

    const CodeSignEntitlements& codeSignEntitlements() const { return entitlements_; }
    const AppContextConfig& config() const { return config_; }

    // Registers the module under its definition's name; false (nothing kept) when the name is taken.
    bool registerModule(std::shared_ptr<ModuleBase> module);
    // The module of that name, or none.
    std::shared_ptr<ModuleBase> module(std::string_view name) const;
    // The registered names in the order the modules were registered.
    const std::vector<std::string>& moduleNames() const { return names_; }

private:
    CodeSignEntitlements entitlements_;
    AppContextConfig config_;
    std::map<std::string, std::shared_ptr<ModuleBase>, std::less<>> modules_;
    std::vector<std::string> names_;
};

} // namespace marvolen::modules
