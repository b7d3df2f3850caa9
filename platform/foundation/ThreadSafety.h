#pragma once
// Locks the compiler can reason about. With clang and -Wthread-safety, a member marked
// MARVOLEN_GUARDED_BY(mutex_) may only be touched while mutex_ is held, and a function marked
// MARVOLEN_REQUIRES(mutex_) only called with it held; other compilers ignore the marks.
//
// Mutex is std::mutex with those marks; MutexLock holds one for its scope (and may let it go and take it
// again around work that must run unlocked); ConditionVariable waits with a MutexLock.

#include <chrono>
#include <condition_variable>
#include <mutex>

#if defined(__clang__)
#define MARVOLEN_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define MARVOLEN_THREAD_ANNOTATION(x)
#endif

#define MARVOLEN_CAPABILITY(name) MARVOLEN_THREAD_ANNOTATION(capability(name))
#define MARVOLEN_SCOPED_CAPABILITY MARVOLEN_THREAD_ANNOTATION(scoped_lockable)
#define MARVOLEN_GUARDED_BY(x) MARVOLEN_THREAD_ANNOTATION(guarded_by(x))
#define MARVOLEN_PT_GUARDED_BY(x) MARVOLEN_THREAD_ANNOTATION(pt_guarded_by(x))
#define MARVOLEN_REQUIRES(...) MARVOLEN_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define MARVOLEN_ACQUIRE(...) MARVOLEN_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define MARVOLEN_RELEASE(...) MARVOLEN_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define MARVOLEN_TRY_ACQUIRE(...) MARVOLEN_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define MARVOLEN_EXCLUDES(...) MARVOLEN_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define MARVOLEN_ASSERT_CAPABILITY(x) MARVOLEN_THREAD_ANNOTATION(assert_capability(x))
#define MARVOLEN_RETURN_CAPABILITY(x) MARVOLEN_THREAD_ANNOTATION(lock_returned(x))
#define MARVOLEN_NO_THREAD_SAFETY_ANALYSIS MARVOLEN_THREAD_ANNOTATION(no_thread_safety_analysis)

namespace marvolen::foundation {

class MARVOLEN_CAPABILITY("mutex") Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock() MARVOLEN_ACQUIRE() { mutex_.lock(); }
    void unlock() MARVOLEN_RELEASE() { mutex_.unlock(); }
    bool try_lock() MARVOLEN_TRY_ACQUIRE(true) { return mutex_.try_lock(); }

private:
    friend class MutexLock;
    std::mutex mutex_;
};

class MARVOLEN_SCOPED_CAPABILITY MutexLock {
public:
    explicit MutexLock(Mutex& mutex) MARVOLEN_ACQUIRE(mutex) : lock_(mutex.mutex_) {}
    ~MutexLock() MARVOLEN_RELEASE() = default;
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    // Lets the mutex go for work that must run unlocked, and takes it again.
    void unlock() MARVOLEN_RELEASE() { lock_.unlock(); }
    void lock() MARVOLEN_ACQUIRE() { lock_.lock(); }

private:
    friend class ConditionVariable;
    std::unique_lock<std::mutex> lock_;
};

// Waits release the lock's mutex while they sleep and hold it again when they return.
class ConditionVariable {
public:
    void notifyOne() { cv_.notify_one(); }
    void notifyAll() { cv_.notify_all(); }

    void wait(MutexLock& lock) { cv_.wait(lock.lock_); }
    template <class Predicate>
    void wait(MutexLock& lock, Predicate ready) {
        cv_.wait(lock.lock_, std::move(ready));
    }
    // False when the time ran out with the predicate still false.
    template <class Rep, class Period, class Predicate>
    bool waitFor(MutexLock& lock, std::chrono::duration<Rep, Period> timeout, Predicate ready) {
        return cv_.wait_for(lock.lock_, timeout, std::move(ready));
    }
    template <class Clock, class Duration, class Predicate>
    bool waitUntil(MutexLock& lock, std::chrono::time_point<Clock, Duration> deadline, Predicate ready) {
        return cv_.wait_until(lock.lock_, deadline, std::move(ready));
    }

private:
    std::condition_variable cv_;
};

} // namespace marvolen::foundation
