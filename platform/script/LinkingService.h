#pragma once
// The service behind the linking operations (Linking.h): the default one delivers links and the web
// page URLs of activities to the running hosts' link listeners; a test may stand in another.

#include "platform/foundation/Url.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"

namespace marvolen::script {

class LinkingService {
public:
    LinkingService() = default;
    LinkingService(const LinkingService&) = delete;
    LinkingService& operator=(const LinkingService&) = delete;
    virtual ~LinkingService() = default;

    virtual bool openURL(ui::Application& application, const foundation::Url& url, const ui::OpenURLOptions& options);
    virtual bool continueUserActivity(ui::Application& application, const ui::UserActivity& activity,
                                      ui::RestorationHandler restorationHandler);
};

} // namespace marvolen::script
