/*
 * Implements the exact time helpers. Multiplication checks for overflow, conversion to seconds
 * rounds only in the double it returns, and comparison cross-multiplies in 128 bits.
 */
#include "platform/media/Time.h"

#include <limits>

namespace marvolen::media {
namespace {

__extension__ typedef __int128 Int128;

} // namespace

Time timeMake(std::int64_t value, std::int32_t timescale) { return Time{value, timescale}; }

Time timeMultiply(Time time, std::int32_t multiplier) {
    if (!time.isValid()) {
        return timeInvalid;
    }
    std::int64_t product = 0;
    // An overflowing product yields timeInvalid rather than a wrapped value.
    if (__builtin_mul_overflow(time.value, static_cast<std::int64_t>(multiplier), &product)) {
        return timeInvalid;
    }
    return Time{product, time.timescale};
}

double timeGetSeconds(Time time) {
    if (!time.isValid()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return static_cast<double>(time.value) / static_cast<double>(time.timescale);
}

int timeCompare(Time a, Time b) {
    // Cross-multiplied in 128 bits: a 64-bit value times a 31-bit timescale cannot overflow there.
    const Int128 left = static_cast<Int128>(a.value) * b.timescale;
    const Int128 right = static_cast<Int128>(b.value) * a.timescale;
    // For example, 1/2 against 15/30: 1 × 30 and 15 × 2 are both 30, so the two times compare
    // equal.
    return left < right ? -1 : (left > right ? 1 : 0);
}

} // namespace marvolen::media
