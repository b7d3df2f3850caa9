#pragma once
// The host's own core modules that must be set up on the main queue, known by name. A module is made
// by name (none for a name the host does not know) and set up once, on the main thread, when a host
// starts with a dependency provider that lists it.

#include "platform/foundation/Object.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace marvolen::script {

inline constexpr std::string_view accessibilityModuleName = "HostAccessibility";
inline constexpr std::string_view appearanceModuleName = "HostAppearance";
inline constexpr std::string_view applicationStateModuleName = "HostApplicationState";
inline constexpr std::string_view deviceInformationModuleName = "HostDeviceInformation";
inline constexpr std::string_view platformConstantsModuleName = "HostPlatformConstants";
inline constexpr std::string_view statusBarModuleName = "HostStatusBar";

inline constexpr std::array<std::string_view, 6> coreModuleNames = {
    accessibilityModuleName,     appearanceModuleName,        applicationStateModuleName,
    deviceInformationModuleName, platformConstantsModuleName, statusBarModuleName,
};

class CoreModule : public foundation::Object {
public:
    explicit CoreModule(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    bool isSetUp() const { return setUp_; }
    // Main thread only.
    void setUpOnMainQueue();

private:
    std::string name_;
    bool setUp_ = false;
};

// A new core module of that name, or none.
std::shared_ptr<CoreModule> makeCoreModule(std::string_view name);

} // namespace marvolen::script
