#include "platform/script/Linking.h"

#include "platform/script/ScriptHost.h"
#include "platform/ui/MainThread.h"

#include <algorithm>
#include <vector>

namespace marvolen::script {
namespace {

// The service and the running hosts are one per process, like the class-level operations that use
// them; both are touched on the main thread only.
struct LinkingState {
    std::shared_ptr<LinkingService> service = std::make_shared<LinkingService>();
    std::vector<ScriptHost*> receivers;
};

LinkingState& state() {
    static LinkingState instance;
    return instance;
}

} // namespace

bool Linking::deliverToHosts(std::string_view link) {
    MARVOLEN_CHECK_ON_MAIN_THREAD();
    bool delivered = false;
    // A copy: a listener may start or end a host while it runs.
    const std::vector<ScriptHost*> receivers = state().receivers;
    for (ScriptHost* host : receivers) {
        const std::vector<ScriptHost*>& current = state().receivers;
        if (std::find(current.begin(), current.end(), host) == current.end()) continue;
        delivered = host->deliverLink(link) || delivered;
    }
    return delivered;
}

bool Linking::openURL(ui::Application& application, const foundation::Url& url, const ui::OpenURLOptions& options) {
    MARVOLEN_CHECK_ON_MAIN_THREAD();
    const std::shared_ptr<LinkingService> service = state().service;
    return service->openURL(application, url, options);
}

bool Linking::continueUserActivity(ui::Application& application, const ui::UserActivity& activity,
                                   ui::RestorationHandler restorationHandler) {
    MARVOLEN_CHECK_ON_MAIN_THREAD();
    const std::shared_ptr<LinkingService> service = state().service;
    return service->continueUserActivity(application, activity, std::move(restorationHandler));
}

void Linking::addReceiver(ScriptHost* host) {
    MARVOLEN_CHECK_ON_MAIN_THREAD();
    state().receivers.push_back(host);
}

void Linking::removeReceiver(ScriptHost* host) {
    MARVOLEN_CHECK_ON_MAIN_THREAD();
    std::erase(state().receivers, host);
}

std::shared_ptr<LinkingService> Linking::setService(std::shared_ptr<LinkingService> service) {
    MARVOLEN_CHECK_ON_MAIN_THREAD();
    return std::exchange(state().service, service ? std::move(service) : std::make_shared<LinkingService>());
}

} // namespace marvolen::script
