#pragma once
// The host-delegate handlers that the framework holds for the life of the process, in its ranked
// order: ascending by package key (byte order), handlers of the same key in the order they were
// listed. Questions about the host go to them in that order, and the first answer counts.
// Any thread; the list is set once, at load (ModuleRegistryLoad.h).

#include "platform/modules-core/HostDelegateHandlerPair.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace marvolen::modules {

struct RankedHandler {
    std::string packageKey;
    std::shared_ptr<HostDelegateHandler> handler;
};

// One handler made from each pair's type, ranked as above.
std::vector<RankedHandler> makeRankedHandlers(const std::vector<HostDelegateHandlerPair>& pairs);

class RankedHostDelegateHandlers {
public:
    // The handlers held; empty before the load.
    static std::vector<RankedHandler> all();
    // The first bundle URL a handler answers, or none.
    static std::optional<foundation::Url> bundleURL();

    // Holds the handlers given, in their order (the load does this once).
    static void hold(std::vector<RankedHandler> handlers);
};

} // namespace marvolen::modules
