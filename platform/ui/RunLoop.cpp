#include "platform/ui/RunLoop.h"

#include "platform/foundation/Log.h"
#include "platform/ui/StopSignals.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace marvolen::ui {

// The loop's wake-up counter: posting, closing a call, stopping and signals all add to it.
class RunLoop::WakeFd {
public:
    WakeFd() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        if (fd_ < 0) {
            foundation::log(std::string("Run loop: cannot make its wake-up descriptor: ") + std::strerror(errno));
        }
    }
    ~WakeFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    WakeFd(const WakeFd&) = delete;
    WakeFd& operator=(const WakeFd&) = delete;

    int fd() const { return fd_; }

private:
    int fd_;
};

RunLoop::RunLoop() : wakeFd_(std::make_unique<WakeFd>()) {}

RunLoop::~RunLoop() = default;

void RunLoop::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFd_->fd(), &one, sizeof one);
}

void RunLoop::post(foundation::UniqueFunction<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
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

foundation::UniqueFunction<void()> RunLoop::popTask() {
    std::lock_guard lock(mutex_);
    if (tasks_.empty()) return {};
    foundation::UniqueFunction<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    return task;
}

void RunLoop::dropTasks() {
    std::deque<foundation::UniqueFunction<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(tasks_);
    }
    // Destroyed unlocked: what a task holds may post on the way out.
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

    EndReason reason = EndReason::idle;
    for (;;) {
        if (signals != nullptr && signals->signal() != 0) {
            reason = EndReason::signal;
            break;
        }
        if (stopRequested_.exchange(false)) {
            reason = EndReason::stopped;
            break;
        }
        if (foundation::UniqueFunction<void()> task = popTask()) {
            task();
            continue;
        }
        if (outstanding_.load() == 0) {
            reason = EndReason::idle;
            break;
        }
        waitForWake(signals != nullptr ? signals->descriptor() : -1);
        // A signal sent to this thread is pending here only; the watch's own thread cannot take it.
        if (signals != nullptr) signals->takeSignalsSentToThisThread();
    }
    if (reason != EndReason::idle) dropTasks();
    return reason;
}

void RunLoop::waitForOutstandingCalls() {
    while (outstanding_.load() != 0) waitForWake(-1);
    dropTasks();
}

RunLoop& mainRunLoop() {
    static RunLoop main;
    return main;
}

bool isMainThread() {
    return ::gettid() == ::getpid();
}

} // namespace marvolen::ui
