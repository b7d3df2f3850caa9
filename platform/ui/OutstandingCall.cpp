/*
 * Pairs each constructor's open with one close at destruction. A moved-from object holds null and
 * closes nothing.
 */
#include "platform/ui/OutstandingCall.h"

#include "platform/ui/RunLoop.h"

namespace marvolen::ui {

OutstandingCall::OutstandingCall(RunLoop& loop) : loop_(&loop) { loop.beginOutstandingCall(); }

OutstandingCall::~OutstandingCall() {
    if (loop_) loop_->endOutstandingCall();
}

} // namespace marvolen::ui
