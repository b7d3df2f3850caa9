/*
 * Turns SIGINT and SIGTERM into a stop request. The Watch blocks both on the constructing thread
 * and reads them from a signalfd on a thread of its own. It also installs a handler that writes
 * the signal number as one byte to a pipe, for threads that do not block them. The first signal is
 * recorded, sets a deadline, requests a process stop and posts an empty task to wake the loop. A
 * second signal, or the deadline passing, ends the process. The pipe also carries control bytes
 * that make the watch thread recompute its time-out or quit.
 */
#include "platform/ui/StopSignals.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/ProcessStop.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/ThreadSafety.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/SystemCallError.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/signalfd.h>
#include <thread>
#include <unistd.h>

namespace marvolen::ui {
namespace {

constexpr std::array<int, 2> stopSignals = {SIGINT, SIGTERM};
// The status of a process ended by a signal it did not survive, as shells report it.
constexpr int signalStatusBase = 128;
// Bytes on the watch's pipe that are not signal numbers.
constexpr std::uint8_t quitByte = 0;
// Neither control byte equals the number of SIGINT or SIGTERM, so run() can tell them apart from
// the signal bytes the handler writes.
constexpr std::uint8_t recheckByte = 0xFF;

// A handler can reach only plain globals: the pipe to hand the signal on to.
std::atomic<int> handlerPipe{-1};
// Holds the one live StopSignals. It is set by compare-exchange, so a second one made while the
// first lives gets no watch.
std::atomic<StopSignals*> activeSignals{nullptr};

// Runs in signal context, so it does only an atomic load and one write. errno is restored so the
// interrupted code does not see the write's errno.
extern "C" void onStopSignal(int signal) {
    const int savedErrno = errno;
    if (const int fd = handlerPipe.load(); fd >= 0) {
        const auto byte = static_cast<std::uint8_t>(signal);
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

foundation::Result<int> openSignalFd(const sigset_t& set) {
    const int fd = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd < 0) return systemCallError("no signal descriptor", errno);
    return fd;
}

// Leaves both ends at -1 when it fails.
foundation::Result<void> openPipe(int (&ends)[2]) {
    // Both ends are non-blocking: the handler's write must not stall inside a signal handler, and
    // run() reads only the bytes already there.
    if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) return foundation::Result<void>::success();
    ends[0] = ends[1] = -1;
    return systemCallError("no pipe", errno);
}

sigset_t stopSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : stopSignals) sigaddset(&set, signal);
    return set;
}

} // namespace

// The watch's thread never logs: a log whose reader has stalled blocks whoever writes to it, and this
// thread must stay free to end the process.
class StopSignals::Watch {
public:
    // The signals are blocked before the signalfd opens and the thread starts. A signal sent to
    // this thread in between stays pending and is read later from the descriptor.
    explicit Watch(RunLoop& loop) : loop_(loop) {
        const sigset_t set = stopSignalSet();
        ::pthread_sigmask(SIG_BLOCK, &set, &previousMask_);
        if (foundation::Result<int> fd = openSignalFd(set)) {
            signalFd_ = *fd;
        } else {
            foundation::log("Stop signals: " + fd.error().localizedDescription());
        }
        if (foundation::Result<void> opened = openPipe(pipe_); !opened) {
            foundation::log("Stop signals: " + opened.error().localizedDescription());
        }
        // Stored before sigaction installs the handler, so the handler has this watch's pipe from
        // the moment it can run.
        handlerPipe.store(pipe_[1]);
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        // Each earlier action is saved by index so the destructor can put it back. SA_RESTART lets
        // system calls interrupted in older threads resume.
        for (std::size_t i = 0; i < stopSignals.size(); ++i) ::sigaction(stopSignals[i], &action, &previous_[i]);
        // Started with the signals blocked, as every later thread is.
        thread_ = std::thread([this] { run(); });
    }

    // Joins the thread first, so nothing polls the descriptors while they close. The old handlers
    // return before handlerPipe is cleared and the pipe closed, and the mask is restored last.
    ~Watch() {
        wakeWatcher(quitByte);
        thread_.join();
        for (std::size_t i = 0; i < stopSignals.size(); ++i) ::sigaction(stopSignals[i], &previous_[i], nullptr);
        handlerPipe.store(-1);
        for (const int fd : {pipe_[0], pipe_[1], signalFd_}) {
            if (fd >= 0) ::close(fd);
        }
        foundation::clearStopRequest();
        ::pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
    }

    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    int signal() const {
        foundation::MutexLock lock(mutex_);
        return first_;
    }

    int descriptor() const { return signalFd_; }

    // Reads whole signalfd_siginfo records until the non-blocking read comes up short. A signalfd
    // read returns what is pending for the reading thread or the process, so this is called both
    // on the watch thread and on the loop thread.
    void takePending() {
        signalfd_siginfo info {};
        while (signalFd_ >= 0 && ::read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            onSignal(static_cast<int>(info.ssi_signo));
        }
    }

private:
    void wakeWatcher(std::uint8_t byte) const {
        if (pipe_[1] >= 0) {
            [[maybe_unused]] const ssize_t written = ::write(pipe_[1], &byte, 1);
        }
    }

    // Only the first signal is stored and sets the deadline. For example, SIGINT then SIGTERM ends
    // the process with 128 + SIGTERM's number, the number of the second signal.
    void onSignal(int signal) {
        bool second = false;
        {
            foundation::MutexLock lock(mutex_);
            second = first_ != 0;
            if (!second) {
                first_ = signal;
                deadline_ = std::chrono::steady_clock::now() + gracePeriod;
            }
        }
        if (second) foundation::endProcessNow(signalStatusBase + signal);
        foundation::requestStop();
        // Wakes the loop, which sees the signal before it runs another task.
        loop_.post([] {});
        // When onSignal runs on the loop thread, this wakes run(), whose poll may still be waiting
        // with no time-out. On the watch thread the byte is read back and skipped.
        wakeWatcher(recheckByte);
    }

    // Milliseconds until the grace period ends, or -1 (no time-out) before any signal.
    int pollTimeout() const {
        foundation::MutexLock lock(mutex_);
        if (!deadline_) return -1;
        // Rounded up, so the deadline is never undershot: 1.2 ms left gives 2. A deadline already
        // passed gives 0, an immediate time-out.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline_ - std::chrono::steady_clock::now());
        return left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }

    void run() {
        for (;;) {
            // A descriptor of -1 is ignored by poll, so a failed signalfd or pipe only silences
            // that one source.
            std::array<pollfd, 2> fds = {pollfd{signalFd_, POLLIN, 0}, pollfd{pipe_[0], POLLIN, 0}};
            const int timeout = pollTimeout();
            const int ready = ::poll(fds.data(), fds.size(), timeout);
            // A time-out is only possible once a deadline exists, and the status uses the first
            // signal taken. For example, SIGTERM with the object still alive 5 seconds later exits
            // with 128 + SIGTERM's number.
            if (ready == 0 && timeout >= 0) foundation::endProcessNow(signalStatusBase + signal());
            // A failed poll, such as one interrupted by a signal, goes round the loop again.
            if (ready < 0) continue;
            if (fds[0].revents & POLLIN) takePending();
            if (fds[1].revents & POLLIN) {
                std::uint8_t bytes[16];
                const ssize_t count = ::read(pipe_[0], bytes, sizeof bytes);
                for (ssize_t i = 0; i < count; ++i) {
                    // Quits at once; any bytes after the quit byte in the same read are not acted
                    // on.
                    if (bytes[i] == quitByte) return;
                    if (bytes[i] != recheckByte) onSignal(bytes[i]);
                }
            }
        }
    }

    RunLoop& loop_;
    sigset_t previousMask_ {};
    std::array<struct sigaction, stopSignals.size()> previous_ {};
    int signalFd_ = -1;
    int pipe_[2] = {-1, -1};
    mutable foundation::Mutex mutex_;
    int first_ MARVOLEN_GUARDED_BY(mutex_) = 0;
    std::optional<std::chrono::steady_clock::time_point> deadline_ MARVOLEN_GUARDED_BY(mutex_);
    std::thread thread_;
};

// Losing the race leaves watch_ null, so signal() stays 0 and descriptor() -1, and the destructor
// leaves the active slot alone.
StopSignals::StopSignals(RunLoop& loop) {
    StopSignals* expected = nullptr;
    if (!activeSignals.compare_exchange_strong(expected, this)) {
        foundation::log("Stop signals: another watch is active; this one takes no signals");
        return;
    }
    watch_ = std::make_unique<Watch>(loop);
}

StopSignals::~StopSignals() {
    if (!watch_) return;
    watch_.reset();
    // Cleared only after the watch is gone, so a new StopSignals cannot start its watch while this
    // one's handlers and mask are still in place.
    activeSignals.store(nullptr);
}

StopSignals* StopSignals::active() {
    return activeSignals.load();
}

int StopSignals::signal() const {
    return watch_ ? watch_->signal() : 0;
}

int StopSignals::descriptor() const {
    return watch_ ? watch_->descriptor() : -1;
}

void StopSignals::takeSignalsSentToThisThread() {
    if (watch_) watch_->takePending();
}

} // namespace marvolen::ui
