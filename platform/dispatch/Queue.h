#pragma once
// Global concurrent queues, one per quality-of-service class. async() hands a work item to the queue and
// returns at once; it never runs the item on the caller's thread. Each item runs on a worker thread of
// its own for as long as it takes: a queue starts another worker whenever none is idle (up to
// maxWorkers), so a long, blocking item does not hold up the items after it. Idle workers end after
// idleTimeout. Items are started in the order they were submitted; they may finish in any order.

#include "platform/foundation/UniqueFunction.h"

#include <chrono>
#include <cstddef>

namespace marvolen::dispatch {

enum class QoS { UserInteractive, UserInitiated, Default, Utility, Background };

class GlobalQueue;

// The process-wide queue of a class; the same object on every call.
GlobalQueue& globalQueue(QoS qos);

void async(GlobalQueue& queue, foundation::UniqueFunction<void()> work);

// Workers currently alive on the queue, idle or busy.
std::size_t workerCount(GlobalQueue& queue);

inline constexpr std::size_t maxWorkers = 64;
inline constexpr std::chrono::milliseconds idleTimeout{500};

} // namespace marvolen::dispatch
