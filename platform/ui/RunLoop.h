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

#include "platform/foundation/UniqueFunction.h"
#include "platform/ui/MainThread.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

namespace marvolen::ui {

class RunLoop {
public:
    enum class EndReason { idle, stopped, signal };

    RunLoop();
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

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

    foundation::UniqueFunction<void()> popTask();
    void dropTasks();
    void wake();
    void waitForWake(int signalDescriptor) const;

    std::unique_ptr<WakeFd> wakeFd_;
    std::mutex mutex_;
    std::deque<foundation::UniqueFunction<void()>> tasks_;
    std::atomic<std::size_t> outstanding_{0};
    std::atomic<bool> stopRequested_{false};
};

// An outstanding call of a loop, open for the object's life; movable, so it can travel with the work.
class OutstandingCall {
public:
    explicit OutstandingCall(RunLoop& loop) : loop_(&loop) { loop.beginOutstandingCall(); }
    OutstandingCall(OutstandingCall&& other) noexcept : loop_(std::exchange(other.loop_, nullptr)) {}
    OutstandingCall& operator=(OutstandingCall&&) = delete;
    OutstandingCall(const OutstandingCall&) = delete;
    OutstandingCall& operator=(const OutstandingCall&) = delete;
    ~OutstandingCall() {
        if (loop_) loop_->endOutstandingCall();
    }

private:
    RunLoop* loop_;
};

// The process's main run loop; the same object on every call.
RunLoop& mainRunLoop();

// Posts a task to the main run loop.
inline void postToMainThread(foundation::UniqueFunction<void()> task) {
    mainRunLoop().post(std::move(task));
}

} // namespace marvolen::ui
