#pragma once
// A check for tests of written videos: whether a decoded pixel shows the colour it was given.

#include "tests/support/VideoProbe.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>

namespace marvolen::testing {

// How far a decoded solid colour may stray from its source after 4:2:0 compression, in each channel.
inline constexpr int colourTolerance = 12;

// Whether the decoded pixel at (x, y) is within colourTolerance of the expected red, green and blue.
inline ::testing::AssertionResult nearColour(const DecodedFrame& frame, int x, int y, std::array<int, 3> expected) {
    const std::uint8_t* p = frame.rgbAt(x, y);
    for (int c = 0; c < 3; ++c) {
        if (std::abs(p[c] - expected[c]) > colourTolerance) {
            return ::testing::AssertionFailure()
                   << "(" << x << "," << y << ") is " << int(p[0]) << " " << int(p[1]) << " " << int(p[2])
                   << ", expected " << expected[0] << " " << expected[1] << " " << expected[2];
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace marvolen::testing
