#include "platform/ui/RunLoop.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/UniqueFd.h"
#include "platform/ui/StopSignals.h"
#include "platform/ui/SystemCallError.h"

#include <cerrno>
#include <cstdint>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

namespace marvolen::ui {
namespace {

thread_local RunLoop* runningLoop = nullptr;

// Marks the loop as the calling thread's for one run(); a run nested in a task restores the outer one.
class CurrentLoop {
public:
    explicit CurrentLoop(RunLoop& loop) : outer_(std::exchange(runningLoop, &loop)) {}
    ~CurrentLoop() { runningLoop = outer_; }
    CurrentLoop(const CurrentLoop&) = delete;
    CurrentLoop& operator=(const CurrentLoop&) = delete;

private:
    RunLoop* const outer_;
};

} // namespace

// The loop's wake-up counter: posting, closing a call, stopping and signals all add to it.
class RunLoop::WakeFd {
public:
    WakeFd() : fd_(open()) {}

    int fd() const { return fd_.get(); }

private:
    // -1, with the failure logged, when the kernel refuses one.
    static int open() {
        const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (fd < 0) {
            const foundation::Error error = systemCallError("cannot make its wake-up descriptor", errno);
            foundation::log("Run loop: " + error.localizedDescription());
        }
        return fd;
    }

    foundation::UniqueFd fd_;
};

RunLoop::RunLoop() : wakeFd_(std::make_unique<WakeFd>()) {}

RunLoop::~RunLoop() = default;

void RunLoop::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFd_->fd(), &one, sizeof one);
}

void RunLoop::post(foundation::UniqueFunction<void()> task) {
    tasks_.push(std::move(task)); // never closed, so always queued
    wake();
}

void RunLoop::beginOutstandingCall() {
    outstanding_.fetch_add(1);
}

void RunLoop::endOutstandingCall() {
    const std::size_t before = outstanding_.fetch_sub(1);
    if (before == 0) {
        outstanding_.fetch_add(1);
        foundation::log("Run loop: an outstanding call was closed that was never opened");
        return;
    }
    wake();
}

void RunLoop::stop() {
    stopRequested_.store(true);
    wake();
}

void RunLoop::dropTasks() {
    // Destroyed here, outside the queue's lock: what a task holds may post on the way out.
    [[maybe_unused]] const auto dropped = tasks_.takeAll();
}

void RunLoop::waitForWake(int signalDescriptor) const {
    pollfd waitFor[2] = {{wakeFd_->fd(), POLLIN, 0}, {signalDescriptor, POLLIN, 0}};
    if (::poll(waitFor, signalDescriptor >= 0 ? 2 : 1, -1) > 0 && (waitFor[0].revents & POLLIN)) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t read = ::read(wakeFd_->fd(), &count, sizeof count);
    }
}

RunLoop::EndReason RunLoop::run(bool stopOnSignals) {
    std::optional<StopSignals> ownSignals;
    StopSignals* signals = nullptr;
    if (stopOnSignals) {
        signals = StopSignals::active();
        if (signals == nullptr) signals = &ownSignals.emplace(*this);
    }
    stopRequested_.store(false);
    const CurrentLoop runningHere(*this);

    EndReason reason = EndReason::Idle;
    for (;;) {
        if (signals != nullptr && signals->signal() != 0) {
            reason = EndReason::Signal;
            break;
        }
        if (stopRequested_.exchange(false)) {
            reason = EndReason::Stopped;
            break;
        }
        if (std::optional<foundation::UniqueFunction<void()>> task = tasks_.tryPop()) {
            (*task)();
            continue;
        }
        if (outstanding_.load() == 0) {
            reason = EndReason::Idle;
            break;
        }
        waitForWake(signals != nullptr ? signals->descriptor() : -1);
        // A signal sent to this thread is pending here only; the watch's own thread cannot take it.
        if (signals != nullptr) signals->takeSignalsSentToThisThread();
    }
    if (reason != EndReason::Idle) dropTasks();
    return reason;
}

void RunLoop::waitForOutstandingCalls() {
    while (outstanding_.load() != 0) waitForWake(-1);
    dropTasks();
}

RunLoop* RunLoop::current() {
    if (runningLoop != nullptr) return runningLoop;
    return isMainThread() ? &mainRunLoop() : nullptr;
}

RunLoop& mainRunLoop() {
    static RunLoop main;
    return main;
}

bool isMainThread() {
    return ::gettid() == ::getpid();
}

} // namespace marvolen::ui
