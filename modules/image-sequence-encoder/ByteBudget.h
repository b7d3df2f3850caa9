#pragma once
// A count of bytes set aside against a fixed capacity, shared by threads. Two ways in: tryReserve() for
// work that may as well wait (reading ahead) never blocks and never overtakes a blocked reserve();
// reserve() for work that must go on blocks, in order of arrival, until the bytes fit or nothing at all
// is reserved, so a request larger than the whole capacity still proceeds, alone. Whoever reserves
// releases the same bytes later; a holder that blocks in reserve() must not rely on bytes it holds itself
// being released meanwhile.

#include "platform/foundation/ThreadSafety.h"

#include <cstddef>
#include <cstdint>

namespace marvolen::encoder {

class ByteBudget {
public:
    explicit ByteBudget(std::size_t capacity);
    ByteBudget(const ByteBudget&) = delete;
    ByteBudget& operator=(const ByteBudget&) = delete;

    [[nodiscard]] bool tryReserve(std::size_t bytes);
    void reserve(std::size_t bytes);
    // Counts bytes that are already in use whether or not they fit (an estimate that fell short).
    void add(std::size_t bytes);
    void release(std::size_t bytes);

    std::size_t capacity() const { return capacity_; }
    std::size_t reserved() const;
    // The most that was ever reserved at once.
    std::size_t peakReserved() const;

private:
    bool fits(std::size_t bytes) const MARVOLEN_REQUIRES(mutex_);
    void account(std::size_t bytes) MARVOLEN_REQUIRES(mutex_);

    const std::size_t capacity_;
    mutable foundation::Mutex mutex_;
    foundation::ConditionVariable released_;
    std::size_t reserved_ MARVOLEN_GUARDED_BY(mutex_) = 0;
    std::size_t peak_ MARVOLEN_GUARDED_BY(mutex_) = 0;
    // Blocked reserve() calls take tickets and go in ticket order.
    std::uint64_t nextTicket_ MARVOLEN_GUARDED_BY(mutex_) = 0;
    std::uint64_t servingTicket_ MARVOLEN_GUARDED_BY(mutex_) = 0;
};

} // namespace marvolen::encoder
