#include "platform/foundation/Machine.h"

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <thread>

namespace marvolen::foundation {
namespace {

struct CpuSetDeleter {
    void operator()(cpu_set_t* set) const { CPU_FREE(set); }
};

// Masks are tried at growing sizes: the kernel refuses one smaller than its own mask (EINVAL), which a
// machine with more than CPU_SETSIZE processors has.
constexpr std::size_t firstMaskMachine = 1024;
constexpr std::size_t lastMaskMachine = 1u << 20;

} // namespace

std::size_t availableProcessorCount() {
    for (std::size_t processors = firstMaskMachine; processors <= lastMaskMachine; processors *= 2) {
        const std::unique_ptr<cpu_set_t, CpuSetDeleter> set{CPU_ALLOC(processors)};
        if (!set) break;
        const std::size_t size = CPU_ALLOC_SIZE(processors);
        CPU_ZERO_S(size, set.get());
        if (sched_getaffinity(0, size, set.get()) == 0) {
            const int count = CPU_COUNT_S(size, set.get());
            return count > 0 ? static_cast<std::size_t>(count) : 1;
        }
        if (errno != EINVAL) break;
    }
    // Without a mask, the processors the system has.
    const unsigned all = std::thread::hardware_concurrency();
    return all > 0 ? all : 1;
}

std::size_t physicalMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize) : 0;
}

} // namespace marvolen::foundation
