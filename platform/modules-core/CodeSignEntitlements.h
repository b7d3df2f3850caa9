#pragma once
// The code-signing entitlements the application declares, as the module framework reads them: an
// optional list of application-group identifiers. An absent list differs from an empty one.
//
// decodeCodeSignEntitlements reads the record from JSON text: an object whose optional member
// "appGroups" is a list of texts (null counts as absent). It always answers a record: when the text
// is not JSON or does not have that form, it logs the failure through the framework's log and answers
// the record without application groups. Any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marvolen::modules {

struct CodeSignEntitlements {
    // The JSON member that holds the application groups.
    static constexpr std::string_view appGroupsKey = "appGroups";

    std::optional<std::vector<std::string>> appGroups;

    bool operator==(const CodeSignEntitlements&) const = default;
};

CodeSignEntitlements decodeCodeSignEntitlements(std::string_view json);

} // namespace marvolen::modules
