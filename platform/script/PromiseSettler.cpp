/*
 * Keeps a one-shot handle to a pending promise: an id_ of zero marks a settler that has settled or
 * was moved from, so each id gets at most one posted settlement, and a settler still holding an id
 * rejects its promise when destroyed or overwritten by move assignment.
 */
#include "platform/script/PromiseSettler.h"

#include "platform/script/JsValues.h"
#include "platform/script/PendingPromises.h"
#include "platform/ui/RunLoop.h"

#include <utility>

namespace marvolen::script {

PromiseSettler::PromiseSettler(PromiseSettler&& other) noexcept
    : promises_(std::move(other.promises_)), loop_(other.loop_), id_(std::exchange(other.id_, 0)) {}

PromiseSettler& PromiseSettler::operator=(PromiseSettler&& other) noexcept {
    if (this != &other) {
        dropUnsettled();
        promises_ = std::move(other.promises_);
        loop_ = other.loop_;
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

PromiseSettler::~PromiseSettler() {
    dropUnsettled();
}

void PromiseSettler::dropUnsettled() {
    if (id_ == 0) return;
    reject([](JSContextRef context) { return makeError(context, PendingPromises::droppedMessage); });
}

void PromiseSettler::resolve(ValueMaker makeValue) {
    settle(false, std::move(makeValue));
}

void PromiseSettler::reject(ValueMaker makeReason) {
    settle(true, std::move(makeReason));
}

void PromiseSettler::settle(bool rejected, ValueMaker make) {
    if (id_ == 0) return;
    // id_ is zeroed before the post, so later calls do nothing; the task locks the weak pointer
    // and skips the settlement if the host's promises are gone.
    loop_->post([promises = promises_, id = std::exchange(id_, 0), rejected, make = std::move(make)]() mutable {
        if (const std::shared_ptr<PendingPromises> alive = promises.lock()) alive->apply(id, rejected, make);
    });
}

} // namespace marvolen::script
