#pragma once
// The over-the-air updates package's host-delegate handler, keyed by updatesPackageName. This build
// carries no downloaded update, so it answers none of the host's questions and the application's own
// answers stand.

#include "platform/modules-core/HostDelegateHandler.h"

namespace marvolen::packages {

class UpdatesHostDelegateHandler : public modules::HostDelegateHandler {};

} // namespace marvolen::packages
