/*
 * Every count change happens under one mutex, and both a served reserve and a release wake all
 * waiters on one condition variable; each waiter then rechecks its own ticket and fit.
 */
#include "modules/image-sequence-encoder/ByteBudget.h"

#include "platform/foundation/Check.h"

#include <algorithm>

namespace marvolen::encoder {

ByteBudget::ByteBudget(std::size_t capacity) : capacity_(capacity) {}

bool ByteBudget::tryReserve(std::size_t bytes) {
    foundation::MutexLock lock(mutex_);
    // nextTicket_ differs from servingTicket_ only while some reserve() call holds an unserved
    // ticket.
    if (nextTicket_ != servingTicket_ || !fits(bytes)) return false;
    account(bytes);
    return true;
}

void ByteBudget::reserve(std::size_t bytes) {
    foundation::MutexLock lock(mutex_);
    const std::uint64_t ticket = nextTicket_++;
    // Example: with capacity 100 and 70 reserved, reserve(50) waits, since 50 > 30; after
    // release(20) it fits exactly, 50 <= 50.
    released_.wait(lock, [&]() MARVOLEN_REQUIRES(mutex_) { return ticket == servingTicket_ && fits(bytes); });
    ++servingTicket_;
    account(bytes);
    // The next in line may fit too.
    released_.notifyAll();
}

void ByteBudget::add(std::size_t bytes) {
    foundation::MutexLock lock(mutex_);
    account(bytes);
}

void ByteBudget::release(std::size_t bytes) {
    {
        foundation::MutexLock lock(mutex_);
        MARVOLEN_CHECK(bytes <= reserved_);
        reserved_ -= bytes;
    }
    released_.notifyAll();
}

std::size_t ByteBudget::reserved() const {
    foundation::MutexLock lock(mutex_);
    return reserved_;
}

std::size_t ByteBudget::peakReserved() const {
    foundation::MutexLock lock(mutex_);
    return peak_;
}

bool ByteBudget::fits(std::size_t bytes) const {
    // The reserved_ <= capacity_ test keeps the subtraction from wrapping once add() has pushed
    // the count past capacity.
    return reserved_ == 0 || (reserved_ <= capacity_ && bytes <= capacity_ - reserved_);
}

void ByteBudget::account(std::size_t bytes) {
    reserved_ += bytes;
    peak_ = std::max(peak_, reserved_);
}

} // namespace marvolen::encoder
