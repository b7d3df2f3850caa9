/*
 * Makes ranked host-delegate handlers from a registry's pairs and keeps one process-wide list of
 * them under a mutex. Bundle-URL questions go to a copy of that list, one handler at a time in
 * rank order, until one answers.
 */
#include "platform/modules-core/HostDelegateHandlers.h"

#include <algorithm>
#include <mutex>

namespace marvolen::modules {
namespace {

struct HeldHandlers {
    std::mutex mutex;
    std::vector<RankedHandler> handlers;
};

// The framework holds one list of handlers per process.
HeldHandlers& heldHandlers() {
    // The list is a function-local static, so it is made on first use and its initialisation is
    // thread-safe.
    static HeldHandlers held;
    return held;
}

} // namespace

std::optional<foundation::Url> HostDelegateHandler::bundleURL() const {
    return std::nullopt;
}

std::vector<RankedHandler> makeRankedHandlers(const std::vector<HostDelegateHandlerPair>& pairs) {
    std::vector<RankedHandler> ranked;
    for (const HostDelegateHandlerPair& pair : pairs) {
        // A pair whose type makes no handler is left out, so the list never holds a null handler.
        if (std::shared_ptr<HostDelegateHandler> handler = pair.handlerType.make()) {
            ranked.push_back({pair.packageKey, std::move(handler)});
        }
    }
    // The sort is stable, so handlers that share a key keep their listed order. For example,
    // listed keys b1, a, b2 rank as a, b1, b2.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const RankedHandler& a, const RankedHandler& b) { return a.packageKey < b.packageKey; });
    return ranked;
}

std::vector<RankedHandler> HostDelegateHandlers::all() {
    HeldHandlers& held = heldHandlers();
    std::lock_guard lock(held.mutex);
    // This returns a copy, so callers walk the handlers without holding the lock.
    return held.handlers;
}

std::optional<foundation::Url> HostDelegateHandlers::bundleURL() {
    // The handler asked first that gives a URL decides the answer. Later handlers are not asked.
    for (const RankedHandler& ranked : all()) {
        if (std::optional<foundation::Url> url = ranked.handler->bundleURL()) return url;
    }
    return std::nullopt;
}

void HostDelegateHandlers::hold(std::vector<RankedHandler> handlers) {
    HeldHandlers& held = heldHandlers();
    std::lock_guard lock(held.mutex);
    held.handlers = std::move(handlers);
}

} // namespace marvolen::modules
