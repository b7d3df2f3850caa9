#include "platform/concurrency/SharedPool.h"

#include "platform/concurrency/ThreadPool.h"
#include "platform/foundation/Machine.h"

#include <algorithm>

namespace marvolen::concurrency {
namespace {

// At least two, so that a task never waits behind another on a single thread; at most eight, since
// tasks only orchestrate and the heavy work runs on dispatch workers.
constexpr std::size_t minThreads = 2;
constexpr std::size_t maxThreads = 8;

thread_local bool onSharedPool = false;

ThreadPool& pool() {
    // The pool lives for the whole process; its threads are never joined.
    static ThreadPool* const instance =
        new ThreadPool(std::clamp<std::size_t>(foundation::availableProcessorCount(), minThreads, maxThreads),
                       [] { onSharedPool = true; });
    return *instance;
}

} // namespace

void postToSharedPool(foundation::UniqueFunction<void()> work) { pool().post(std::move(work)); }

bool isOnSharedPool() { return onSharedPool; }

std::size_t sharedPoolSize() { return pool().threadCount(); }

} // namespace marvolen::concurrency
