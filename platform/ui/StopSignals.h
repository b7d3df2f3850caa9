#pragma once
// SIGINT and SIGTERM as a request to stop the process, for the life of one StopSignals. Make it on the
// thread that runs the loop, before that thread starts others: threads inherit its signal mask.
//
// While it lives, both signals are blocked on the thread that made it and on every thread started from
// there on, and a thread of its own takes them as they come (a signalfd): they are never handled in
// the middle of whatever a thread was doing, and a busy main thread cannot hold them up. An
// older thread that does not block them catches them with a handler that hands them on. A signal sent
// to the loop's own thread is taken when the loop polls (takeSignalsSentToThisThread).
//
// The first signal asks the process to stop (foundation/ProcessStop.h: running writers are
// cancelled) and wakes the loop, whose run(true) then ends with EndReason::Signal. A second signal, or
// the object still alive gracePeriod after the first (the main thread held by a script that never
// returns, or stuck in a write to a log nobody reads), ends the process at once, without a log line:
// foundation::endProcessNow(128 + the signal's number), which removes what running writers would leave
// behind. Destroying it stops its thread, restores the earlier handlers and mask,
// and clears the stop request. At most one lives at a time (active()).

#include <chrono>
#include <memory>

namespace marvolen::ui {

class RunLoop;

class StopSignals {
public:
    // Long enough for running writers to notice the cancellation and remove their files.
    static constexpr std::chrono::seconds gracePeriod{5};

    explicit StopSignals(RunLoop& loop);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The one that lives, or null.
    static StopSignals* active();

    // The first signal taken, or 0.
    int signal() const;

    // A descriptor that becomes readable when a stop signal is pending for the calling thread.
    int descriptor() const;
    // Takes the stop signals pending for the calling thread, without waiting.
    void takeSignalsSentToThisThread();

private:
    class Watch;
    std::unique_ptr<Watch> watch_;
};

} // namespace marvolen::ui
