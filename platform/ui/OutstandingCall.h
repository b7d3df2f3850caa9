#pragma once
// An outstanding call of a run loop (RunLoop.h), open for the object's life: the loop does not end
// while it lives. Movable, so that it can travel with the work whose reply the loop waits for. The
// loop must outlive it.

#include <utility>

namespace marvolen::ui {

class RunLoop;

class OutstandingCall {
public:
    explicit OutstandingCall(RunLoop& loop);
    OutstandingCall(OutstandingCall&& other) noexcept : loop_(std::exchange(other.loop_, nullptr)) {}
    OutstandingCall& operator=(OutstandingCall&&) = delete;
    OutstandingCall(const OutstandingCall&) = delete;
    OutstandingCall& operator=(const OutstandingCall&) = delete;
    ~OutstandingCall();

private:
    RunLoop* loop_;
};

} // namespace marvolen::ui
