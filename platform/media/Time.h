#pragma once
// A media time: value / timescale seconds, held exactly. A time is valid when its timescale is positive.
// The helpers never round: a result that cannot be held exactly is the invalid time.

#include <cstdint>

namespace marvolen::media {

struct Time {
    std::int64_t value = 0;
    std::int32_t timescale = 0;

    bool isValid() const { return timescale > 0; }
    bool operator==(const Time&) const = default;
};

inline constexpr Time timeZero{0, 1};
// The invalid time that the helpers answer when no valid time can be given.
inline constexpr Time timeInvalid{0, 0};

// Time{value, timescale}, as given; a timescale of zero or below makes an invalid time.
Time timeMake(std::int64_t value, std::int32_t timescale);

// time.value * multiplier over the same timescale; invalid when time is invalid or the product overflows.
Time timeMultiply(Time time, std::int32_t multiplier);

// The time in seconds; NaN for an invalid time.
double timeGetSeconds(Time time);

// Orders two valid times exactly (no rounding): negative, zero or positive as a is before, at or after b.
int timeCompare(Time a, Time b);

} // namespace marvolen::media
