#pragma once
// Bounds the encodes in flight by processors and memory. submit() starts a job at once when it fits and
// otherwise keeps it, holding no thread, until earlier jobs have finished: jobs start in the order they
// were submitted, none is refused, and one whose estimate exceeds the whole memory share still runs,
// alone. A started job calls finished() with its cost when it is done, which starts the next ones that fit.

#include "platform/foundation/ThreadSafety.h"
#include "platform/foundation/UniqueFunction.h"

#include <cstddef>
#include <cstdint>
#include <deque>

namespace marvolen::encoder {

class EncodeAdmission {
public:
    struct Limits {
        std::size_t maxJobs;     // encodes running at once
        std::size_t memoryBytes; // what their estimates may add up to
    };

    explicit EncodeAdmission(Limits limits);
    EncodeAdmission(const EncodeAdmission&) = delete;
    EncodeAdmission& operator=(const EncodeAdmission&) = delete;

    // start runs on the caller's thread when the job fits now, else on the thread of the finished() call
    // that lets it in; it must not block.
    void submit(std::size_t cost, foundation::UniqueFunction<void()> start);
    void finished(std::size_t cost);

    const Limits& limits() const { return limits_; }
    std::size_t running() const;
    std::size_t waiting() const;

    // The bytes one encode of a width x height video holds, for its cost.
    static std::size_t estimatedBytes(std::int64_t width, std::int64_t height);

    // The process's gate, sized from the processors and memory when first asked.
    static EncodeAdmission& shared();

private:
    struct Pending {
        std::size_t cost;
        foundation::UniqueFunction<void()> start;
    };

    bool fits(std::size_t cost) const MARVOLEN_REQUIRES(mutex_);

    const Limits limits_;
    mutable foundation::Mutex mutex_;
    std::deque<Pending> pending_ MARVOLEN_GUARDED_BY(mutex_);
    std::size_t running_ MARVOLEN_GUARDED_BY(mutex_) = 0;
    std::size_t bytes_ MARVOLEN_GUARDED_BY(mutex_) = 0;
};

} // namespace marvolen::encoder
