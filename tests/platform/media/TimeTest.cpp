#include "platform/media/Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace marvolen::media {
namespace {

// Test that multiplying keeps the timescale and answers the invalid time on overflow or invalid input.
TEST(Time, MultiplyIsExactOrInvalid) {
    EXPECT_EQ(timeMultiply(timeMake(1, 30), 15), (Time{15, 30}));
    EXPECT_EQ(timeMultiply(timeMake(1, 30), 0), (Time{0, 30}));
    EXPECT_EQ(timeMultiply(timeMake(-2, 25), 3), (Time{-6, 25}));
    EXPECT_EQ(timeMultiply(timeMake(1, 30), std::numeric_limits<std::int32_t>::max()),
              (Time{std::numeric_limits<std::int32_t>::max(), 30}));
    EXPECT_FALSE(timeMultiply(timeMake(std::numeric_limits<std::int64_t>::max() / 2 + 1, 30), 2).isValid());
    EXPECT_FALSE(timeMultiply(timeMake(std::numeric_limits<std::int64_t>::min(), 30), -1).isValid());
    EXPECT_FALSE(timeMultiply(timeMake(1, 0), 5).isValid());
    EXPECT_FALSE(timeMultiply(timeMake(1, -30), 5).isValid());
}

// Test that seconds are value over timescale, and NaN for an invalid time.
TEST(Time, SecondsOfValidAndInvalidTimes) {
    EXPECT_EQ(timeGetSeconds(timeMake(15, 30)), 0.5);
    EXPECT_EQ(timeGetSeconds(timeZero), 0.0);
    EXPECT_EQ(timeGetSeconds(timeMake(7, 1)), 7.0);
    EXPECT_TRUE(std::isnan(timeGetSeconds(timeMake(1, 0))));
    EXPECT_TRUE(std::isnan(timeGetSeconds(timeMake(1, -24))));
}

// Test that times of different timescales compare exactly, even where doubles would round them equal.
TEST(Time, CompareAcrossTimescales) {
    EXPECT_EQ(timeCompare(timeMake(1, 30), timeMake(2, 60)), 0);
    EXPECT_LT(timeCompare(timeMake(1, 30), timeMake(1, 29)), 0);
    EXPECT_GT(timeCompare(timeMake(std::numeric_limits<std::int64_t>::max(), 1000000007),
                          timeMake(std::numeric_limits<std::int64_t>::max() - 1, 1000000007)),
              0);
}

} // namespace
} // namespace marvolen::media
