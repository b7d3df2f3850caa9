#include "platform/ui/RunLoop.h"

#include "platform/foundation/Log.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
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

namespace {

// A signal handler can reach only plain globals: the descriptor to wake and the signal seen.
std::atomic<int> signalWakeFd{-1};
volatile std::sig_atomic_t signalReceived = 0;

extern "C" void onStopSignal(int signal) {
    signalReceived = signal;
    const int fd = signalWakeFd.load();
    if (fd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
    }
}

constexpr int stopSignals[] = {SIGINT, SIGTERM};

// Installs the stop handlers for its lifetime and restores the earlier ones afterwards.
class StopSignalScope {
public:
    explicit StopSignalScope(int wakeFd) {
        signalReceived = 0;
        signalWakeFd.store(wakeFd);
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(stopSignals); ++i) {
            ::sigaction(stopSignals[i], &action, &previous_[i]);
        }
    }
    ~StopSignalScope() {
        for (std::size_t i = 0; i < std::size(stopSignals); ++i) {
            ::sigaction(stopSignals[i], &previous_[i], nullptr);
        }
        signalWakeFd.store(-1);
    }
    StopSignalScope(const StopSignalScope&) = delete;
    StopSignalScope& operator=(const StopSignalScope&) = delete;

private:
    struct sigaction previous_[std::size(stopSignals)] {};
};

} // namespace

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

RunLoop::EndReason RunLoop::run(bool stopOnSignals) {
    std::unique_ptr<StopSignalScope> signals;
    if (stopOnSignals) signals = std::make_unique<StopSignalScope>(wakeFd_->fd());
    stopRequested_.store(false);

    EndReason reason = EndReason::idle;
    for (;;) {
        if (stopOnSignals && signalReceived != 0) {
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
        pollfd waitFor{wakeFd_->fd(), POLLIN, 0};
        if (::poll(&waitFor, 1, -1) > 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t read = ::read(wakeFd_->fd(), &count, sizeof count);
        }
    }
    if (reason != EndReason::idle) {
        std::lock_guard lock(mutex_);
        tasks_.clear();
    }
    return reason;
}

RunLoop& mainRunLoop() {
    static RunLoop main;
    return main;
}

bool isMainThread() {
    return ::gettid() == ::getpid();
}

} // namespace marvolen::ui
