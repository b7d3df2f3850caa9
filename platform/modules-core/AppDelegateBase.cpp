#include "platform/modules-core/AppDelegateBase.h"

namespace marvolen::modules {

bool AppDelegateBase::didFinishLaunching(ui::Application& application, const ui::LaunchOptions* options) {
    return SubscriberFanOut::didFinishLaunching(application, options);
}

void AppDelegateBase::setHostFactory(std::shared_ptr<script::HostFactory> factory) {
    hostFactory_ = std::move(factory);
}

} // namespace marvolen::modules
