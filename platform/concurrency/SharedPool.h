#pragma once
// The shared pool of the asynchronous runtime: a fixed set of threads (at least two) on which Task
// coroutines run and resume. post() never runs the work on the caller's thread.

#include "platform/foundation/UniqueFunction.h"

#include <cstddef>
#include <thread>

namespace marvolen::concurrency {

void postToSharedPool(foundation::UniqueFunction<void()> work);

// Whether the calling thread is one of the shared pool's.
bool isOnSharedPool();

std::size_t sharedPoolSize();

} // namespace marvolen::concurrency
