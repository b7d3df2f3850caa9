#pragma once
// What the machine offers the process, for sizing pools and budgets.

#include <cstddef>

namespace marvolen::foundation {

// The processors the calling thread may run on: its affinity mask (sched_getaffinity), which taskset and
// container runtimes narrow, counted as x264 and FFmpeg count it. At least 1. Read anew on every call,
// so a caller that sizes something once keeps its own copy.
std::size_t availableProcessorCount();

// The machine's physical memory in bytes; 0 when the system does not say.
std::size_t physicalMemoryBytes();

} // namespace marvolen::foundation
