/*
 * Makes ranked host-delegate handlers from a registry's pairs and holds them in one process-wide,
 * mutex-guarded list. bundleURL asks a copy of that list, handler by handler in rank order, and
 * returns the first URL given.
 */
#include "platform/modules-core/RankedHostDelegateHandlers.h"

#include "platform/foundation/ThreadSafety.h"

#include <algorithm>

namespace marvolen::modules {
namespace {

struct HeldHandlers {
    foundation::Mutex mutex;
    std::vector<RankedHandler> handlers MARVOLEN_GUARDED_BY(mutex);
};

// The framework holds one list of handlers per process.
HeldHandlers& heldHandlers() {
    // The list is a function-local static, made on first use with thread-safe initialisation.
    static HeldHandlers held;
    return held;
}

} // namespace

std::vector<RankedHandler> makeRankedHandlers(const std::vector<HostDelegateHandlerPair>& pairs) {
    std::vector<RankedHandler> ranked;
    for (const HostDelegateHandlerPair& pair : pairs) {
        // A pair whose type makes no handler is skipped, so held handlers are never null.
        if (std::shared_ptr<HostDelegateHandler> handler = pair.handlerType.make()) {
            ranked.push_back({pair.packageKey, std::move(handler)});
        }
    }
    // The sort is stable, so equal keys keep their listed order. For example, listed keys b1, a,
    // b2 rank as a, b1, b2.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const RankedHandler& a, const RankedHandler& b) { return a.packageKey < b.packageKey; });
    return ranked;
}

std::vector<RankedHandler> RankedHostDelegateHandlers::all() {
    HeldHandlers& held = heldHandlers();
    foundation::MutexLock lock(held.mutex);
    // This returns a copy, so the handlers are asked after the lock is released.
    return held.handlers;
}

std::optional<foundation::Url> RankedHostDelegateHandlers::bundleURL() {
    for (const RankedHandler& ranked : all()) {
        // Handlers after the first one that answers are not asked.
        if (std::optional<foundation::Url> url = ranked.handler->bundleURL()) return url;
    }
    return std::nullopt;
}

void RankedHostDelegateHandlers::hold(std::vector<RankedHandler> handlers) {
    HeldHandlers& held = heldHandlers();
    foundation::MutexLock lock(held.mutex);
    // Replaces the whole list. Anything held before is dropped.
    held.handlers = std::move(handlers);
}

} // namespace marvolen::modules
