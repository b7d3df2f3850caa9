#include "modules/image-sequence-encoder/ByteBudget.h"

#include <algorithm>
#include <cassert>

namespace marvolen::encoder {

ByteBudget::ByteBudget(std::size_t capacity) : capacity_(capacity) {}

bool ByteBudget::tryReserve(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    if (nextTicket_ != servingTicket_ || !fits(bytes)) return false;
    account(bytes);
    return true;
}

void ByteBudget::reserve(std::size_t bytes) {
    std::unique_lock lock(mutex_);
    const std::uint64_t ticket = nextTicket_++;
    released_.wait(lock, [&] { return ticket == servingTicket_ && fits(bytes); });
    ++servingTicket_;
    account(bytes);
    // The next in line may fit too.
    released_.notify_all();
}

void ByteBudget::add(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    account(bytes);
}

void ByteBudget::release(std::size_t bytes) {
    {
        std::lock_guard lock(mutex_);
        assert(bytes <= reserved_);
        reserved_ -= bytes;
    }
    released_.notify_all();
}

std::size_t ByteBudget::reserved() const {
    std::lock_guard lock(mutex_);
    return reserved_;
}

std::size_t ByteBudget::peakReserved() const {
    std::lock_guard lock(mutex_);
    return peak_;
}

bool ByteBudget::fits(std::size_t bytes) const {
    return reserved_ == 0 || (reserved_ <= capacity_ && bytes <= capacity_ - reserved_);
}

void ByteBudget::account(std::size_t bytes) {
    reserved_ += bytes;
    peak_ = std::max(peak_, reserved_);
}

} // namespace marvolen::encoder
