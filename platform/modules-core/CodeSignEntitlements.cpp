/*
 * Decodes the entitlements' JSON text into a list of application-group identifiers; any malformed
 * input is logged and gives default-made entitlements rather than a partial list.
 */
#include "platform/modules-core/CodeSignEntitlements.h"

#include "platform/modules-core/FrameworkLog.h"

#include <nlohmann/json.hpp>

namespace marvolen::modules {

CodeSignEntitlements decodeCodeSignEntitlements(std::string_view json) {
    // The null callback and false make a parse error return a discarded value instead of throwing.
    const nlohmann::json document = nlohmann::json::parse(json, nullptr, false);
    if (document.is_discarded()) {
        frameworkLog("Cannot read the code-signing entitlements: the text is not JSON");
        return {};
    }
    if (!document.is_object()) {
        frameworkLog("Cannot decode the code-signing entitlements: the JSON is not an object");
        return {};
    }
    const auto groups = document.find(std::string(CodeSignEntitlements::appGroupsKey));
    // A missing or null appGroups key is not an error, so nothing is logged.
    if (groups == document.end() || groups->is_null()) return {};
    if (!groups->is_array()) {
        frameworkLog("Cannot decode the code-signing entitlements: appGroups is not a list");
        return {};
    }
    std::vector<std::string> identifiers;
    for (const nlohmann::json& group : *groups) {
        if (!group.is_string()) {
            frameworkLog("Cannot decode the code-signing entitlements: an application group is not a text");
            // One non-string element throws away the groups already gathered.
            return {};
        }
        identifiers.push_back(group.get<std::string>());
    }
    return CodeSignEntitlements{std::move(identifiers)};
}

} // namespace marvolen::modules
