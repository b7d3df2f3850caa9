/*
 * Holds the service setService returned when the given one went in, and gives it back on
 * destruction.
 */
#include "tests/support/ScopedLinkingService.h"

namespace marvolen::script {

ScopedLinkingService::ScopedLinkingService(std::shared_ptr<LinkingService> service)
    : previous_(Linking::setService(std::move(service))) {}

ScopedLinkingService::~ScopedLinkingService() {
    Linking::setService(std::move(previous_));
}

} // namespace marvolen::script
