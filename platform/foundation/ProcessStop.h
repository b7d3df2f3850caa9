#pragma once
// The process's stop, asked for by SIGINT or SIGTERM (ui's StopSignals). Work that would leave traces
// behind if the process ended under it (a file half written) registers a canceller here.
//
// requestStop() marks the stop, so stopRequested() answers true from then on (until clearStopRequest),
// and calls every canceller with StopUrgency::Graceful on the calling thread: the canceller makes its
// work end soon and clean up after itself, and returns without waiting for it. Work that starts after
// the stop asks stopRequested() and refuses to begin.
//
// endProcessNow(status) is the way out when waiting is not possible (a second signal, or work that does
// not end in time): every canceller is called with StopUrgency::Immediate, which removes what the work
// would leave behind at once, without waiting for any thread; then the process ends with _exit(status),
// so no static destructor runs under a worker that is still running.
//
// Cancellers are plain functions, registered once each for the life of the process; they may be called
// from any thread and more than once.

namespace marvolen::foundation {

enum class StopUrgency { Graceful, Immediate };

using StopCanceller = void (*)(StopUrgency urgency);

void addStopCanceller(StopCanceller canceller);

bool stopRequested();
void requestStop();
// For a process that goes on once a stop has been dealt with (a run loop run again).
void clearStopRequest();

[[noreturn]] void endProcessNow(int status);

} // namespace marvolen::foundation
