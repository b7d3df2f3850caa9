#pragma once
// The application-delegate protocol: the events the application delivers to its delegate, on the main
// thread, and the delegate's window property. Every operation has a default: launching answers true,
// a link or an activity nobody handles answers false, and there is no window. Launch and open-URL
// options are null when the platform gives none.

#include "platform/foundation/Object.h"
#include "platform/foundation/Url.h"
#include "platform/ui/Window.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marvolen::ui {

class Application;

// Launch options as the platform delivers them: keys to values of any kind.
using LaunchOptions = std::map<std::string, std::any, std::less<>>;
// The launch option that holds the URL the application was opened with (a foundation::Url).
inline constexpr std::string_view launchOptionsURLKey = "url";
// The options that come with a URL to open.
using OpenURLOptions = std::map<std::string, std::any, std::less<>>;

// An activity handed over to the application to continue.
struct UserActivity {
    std::string activityType;
    std::optional<foundation::Url> webpageURL;
};

// The objects a continued activity restores; an absent list differs from an empty one.
using RestorableObjects = std::vector<std::shared_ptr<foundation::Object>>;
using RestorationHandler = std::function<void(std::optional<RestorableObjects>)>;

class ApplicationDelegate {
public:
    ApplicationDelegate() = default;
    ApplicationDelegate(const ApplicationDelegate&) = delete;
    ApplicationDelegate& operator=(const ApplicationDelegate&) = delete;
    virtual ~ApplicationDelegate() = default;

    // Launch; options is null when the platform gives none.
    virtual bool didFinishLaunching(Application& application, const LaunchOptions* options);
    // Open URL; options is null when the platform gives none.
    virtual bool openURL(Application& application, const foundation::Url& url, const OpenURLOptions* options);
    virtual bool continueUserActivity(Application& application, const UserActivity& activity,
                                      RestorationHandler restorationHandler);

    virtual std::shared_ptr<Window> window() const;
    virtual void setWindow(std::shared_ptr<Window> window);
};

} // namespace marvolen::ui
