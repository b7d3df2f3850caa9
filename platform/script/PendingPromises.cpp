#include "platform/script/PendingPromises.h"

#include "platform/foundation/Check.h"
#include "platform/ui/RunLoop.h"

#include <optional>

namespace marvolen::script {

PendingPromises::~PendingPromises() {
    // The entries still pending close their outstanding calls as they go.
    MARVOLEN_CHECK_ON_MAIN_THREAD();
}

std::optional<PendingPromises::Made> PendingPromises::make(JSValueRef* exception) {
    MARVOLEN_CHECK_ON_MAIN_THREAD();
    ui::RunLoop* const loop = ui::RunLoop::current();
    MARVOLEN_CHECK(loop != nullptr);
    JSObjectRef resolve = nullptr;
    JSObjectRef reject = nullptr;
    JSObjectRef promise = JSObjectMakeDeferredPromise(context_, &resolve, &reject, exception);
    if (promise == nullptr) return std::nullopt;
    const std::uint64_t id = nextId_++;
    entries_.emplace(id, Entry{JsProtectedValue(context_, resolve), JsProtectedValue(context_, reject),
                               ui::OutstandingCall(*loop)});
    return Made{promise, PromiseSettler(weak_from_this(), *loop, id)};
}

void PendingPromises::apply(std::uint64_t id, bool rejected, PromiseSettler::ValueMaker& make) {
    const auto found = entries_.find(id);
    if (found == entries_.end()) return;
    // Taken out first: the script that the settlement runs may make new promises.
    const Entry entry = std::move(found->second);
    entries_.erase(found);
    JSValueRef value = make ? make(context_) : nullptr;
    if (value == nullptr) value = JSValueMakeUndefined(context_);
    const JSValueRef function = rejected ? entry.reject.get() : entry.resolve.get();
    JSValueRef exception = nullptr;
    JSObjectCallAsFunction(context_, JSValueToObject(context_, function, nullptr), nullptr, 1, &value, &exception);
    // The entry's outstanding call closes here, after the settlement has run.
}

} // namespace marvolen::script
