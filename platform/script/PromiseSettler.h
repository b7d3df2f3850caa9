#pragma once
// The one-shot settler of a pending promise (PendingPromises.h). A settler may be used, moved and
// dropped on any thread. resolve() or reject() posts the settlement to the run loop the promise was
// made on and never settles synchronously. Only a settler's first settlement counts. A settler dropped
// without settling rejects its promise with an Error, so no promise is left pending by a lost settler.

#include "platform/foundation/UniqueFunction.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <memory>
#include <utility>

namespace marvolen::ui {
class RunLoop;
}

namespace marvolen::script {

class PendingPromises;

class PromiseSettler {
public:
    using ValueMaker = foundation::UniqueFunction<JSValueRef(JSContextRef)>;

    PromiseSettler(PromiseSettler&& other) noexcept;
    PromiseSettler& operator=(PromiseSettler&& other) noexcept;
    PromiseSettler(const PromiseSettler&) = delete;
    PromiseSettler& operator=(const PromiseSettler&) = delete;
    ~PromiseSettler();

    void resolve(ValueMaker makeValue);
    void reject(ValueMaker makeReason);

private:
    friend class PendingPromises;
    PromiseSettler(std::weak_ptr<PendingPromises> promises, ui::RunLoop& loop, std::uint64_t id)
        : promises_(std::move(promises)), loop_(&loop), id_(id) {}

    void settle(bool rejected, ValueMaker make);
    void dropUnsettled();

    std::weak_ptr<PendingPromises> promises_;
    ui::RunLoop* loop_; // where the settlement is applied
    std::uint64_t id_ = 0; // 0 once settled or moved from
};

} // namespace marvolen::script
