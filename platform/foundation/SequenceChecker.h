#pragma once
// Checked thread affinity for objects that are not thread-safe: a SequenceChecker is bound to the thread
// that makes it (or, once detached, to the next thread that checks it), and MARVOLEN_CHECK_ON_SEQUENCE
// fails on any other thread. For clang's thread-safety analysis the checker is a capability: members
// marked MARVOLEN_GUARDED_BY(sequence_) may be touched after the check.
//
// The check runs in builds with assertions; without them it costs nothing and checks nothing.

#include "platform/foundation/Check.h"
#include "platform/foundation/ThreadSafety.h"

#include <atomic>
#include <thread>

namespace marvolen::foundation {

class MARVOLEN_CAPABILITY("sequence") SequenceChecker {
public:
    SequenceChecker() : owner_(std::this_thread::get_id()) {}
    SequenceChecker(const SequenceChecker&) = delete;
    SequenceChecker& operator=(const SequenceChecker&) = delete;

    // Whether the caller runs on the bound thread; a detached checker binds to the caller.
    bool calledOnValidSequence() const {
        const std::thread::id self = std::this_thread::get_id();
        std::thread::id expected{};
        return owner_.compare_exchange_strong(expected, self) || expected == self;
    }

    // Forgets the bound thread, for an object made on one thread and then handed to another.
    void detach() { owner_.store(std::thread::id{}); }

    void check() const MARVOLEN_ASSERT_CAPABILITY(this) {
        MARVOLEN_CHECK_MSG(calledOnValidSequence(), "called off the object's thread");
    }

private:
    mutable std::atomic<std::thread::id> owner_;
};

} // namespace marvolen::foundation

#define MARVOLEN_CHECK_ON_SEQUENCE(checker) (checker).check()
