#pragma once
// A serial run loop: a queue of tasks run one at a time, in the order posted, on the thread that runs
// the loop. The main run loop (mainRunLoop) is the one that applicationMain runs on the main thread;
// the delegate callbacks and all script code run there.
//
// Promises: post() may be called from any thread and never runs the task synchronously. run() returns
// when the queue is empty and no outstanding call is open, when stop() is called, or (when asked to)
// on SIGINT or SIGTERM; tasks still queued then are dropped unrun. An outstanding call stands for
// asynchronous work started by the script whose reply will be posted later: open one with
// beginOutstandingCall (or hold an OutstandingCall) before the work starts and close it after its
// reply has been posted (or from inside the reply), so the loop never ends in between. Does not
// promise: timers, priorities, or running tasks posted after run() has returned.
//
// Work started from a task replies to the loop it was started from: capture current() when the work
// starts and post the reply there, rather than to a loop named in advance.

#include "platform/foundation/BlockingQueue.h"
#include "platform/foundation/UniqueFunction.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/OutstandingCall.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <utility>

namespace marvolen::ui {

class RunLoop {
public:
    enum class EndReason { Idle, Stopped, Signal };

    RunLoop();
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // The loop whose run() the calling thread is in; on the main thread outside any run(), the main
    // run loop, which runs there. Null on any other thread.
    static RunLoop* current();

    void post(foundation::UniqueFunction<void()> task);

    void beginOutstandingCall();
    void endOutstandingCall();
    std::size_t outstandingCalls() const { return outstanding_.load(); }

    // Runs tasks on the calling thread until one of the ends above. With stopOnSignals, SIGINT and
    // SIGTERM end the loop while it runs: through the StopSignals that is active, or one made for the
    // run (StopSignals.h; the earlier handlers are restored afterwards).
    EndReason run(bool stopOnSignals = false);

    // Blocks, running no task, until no outstanding call is open, then drops the queued tasks unrun.
    // For the end of a loop stopped early, whose calls' native work still runs.
    void waitForOutstandingCalls();

    // Asks a running loop to return after its current task; from any thread.
    void stop();

private:
    class WakeFd;

    void dropTasks();
    void wake();
    void waitForWake(int signalDescriptor) const;

    std::unique_ptr<WakeFd> wakeFd_;
    // Only this loop's thread pops; the wake-up descriptor, not the queue, is what it waits on, since
    // it waits for signals and closed calls as well.
    foundation::BlockingQueue<foundation::UniqueFunction<void()>> tasks_;
    std::atomic<std::size_t> outstanding_{0};
    std::atomic<bool> stopRequested_{false};
};

// The process's main run loop; the same object on every call.
RunLoop& mainRunLoop();

// Posts a task to the main run loop.
inline void postToMainThread(foundation::UniqueFunction<void()> task) {
    mainRunLoop().post(std::move(task));
}

} // namespace marvolen::ui
