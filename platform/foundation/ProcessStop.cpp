#include "platform/foundation/ProcessStop.h"

#include "platform/foundation/Log.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <sys/syscall.h>
#include <unistd.h>

namespace marvolen::foundation {
namespace {

// A few layers register one canceller each; a fixed table needs no lock and no allocation when the
// process is ending.
constexpr std::size_t maxCancellers = 8;

std::array<std::atomic<StopCanceller>, maxCancellers> cancellers{};
std::atomic<bool> stopFlag{false};

void callCancellers(StopUrgency urgency) {
    for (const std::atomic<StopCanceller>& slot : cancellers) {
        if (const StopCanceller canceller = slot.load()) canceller(urgency);
    }
}

} // namespace

void addStopCanceller(StopCanceller canceller) {
    for (std::atomic<StopCanceller>& slot : cancellers) {
        StopCanceller expected = nullptr;
        // Taken a free slot, or found the canceller already there.
        if (slot.compare_exchange_strong(expected, canceller) || expected == canceller) return;
    }
    log("Process stop: no room for another canceller");
}

bool stopRequested() {
    return stopFlag.load();
}

void requestStop() {
    stopFlag.store(true);
    callCancellers(StopUrgency::Graceful);
}

void clearStopRequest() {
    stopFlag.store(false);
}

void endProcessNow(int status) {
    stopFlag.store(true);
    callCancellers(StopUrgency::Immediate);
    // The system call itself, as _exit makes it: a sanitizer's _exit flushes standard error first,
    // which waits for ever on a stream that a thread blocked on a stalled log holds.
    ::syscall(SYS_exit_group, status);
    ::_exit(status);
}

} // namespace marvolen::foundation
