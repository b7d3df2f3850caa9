#pragma once
// Makes the linking service's class-level operations use the given service for its lifetime (the
// default one for null); the earlier one comes back after. Main thread, while no event is delivered.

#include "platform/script/Linking.h"

#include <memory>

namespace marvolen::script {

class ScopedLinkingService {
public:
    explicit ScopedLinkingService(std::shared_ptr<LinkingService> service);
    ~ScopedLinkingService();
    ScopedLinkingService(const ScopedLinkingService&) = delete;
    ScopedLinkingService& operator=(const ScopedLinkingService&) = delete;

private:
    std::shared_ptr<LinkingService> previous_;
};

} // namespace marvolen::script
