#pragma once
// The screens of the device. This build is headless: the main screen is a fixed rectangle of a common
// phone size in points, the same on every call; nothing changes it at run time.

#include "platform/ui/Geometry.h"

namespace marvolen::ui {

class Screen {
public:
    // A typical phone screen in points; the script layer only needs a plausible full-screen size.
    static constexpr Rect headlessMainBounds{0, 0, 390, 844};

    static const Screen& mainScreen();

    Rect bounds() const { return bounds_; }

private:
    explicit Screen(Rect bounds) : bounds_(bounds) {}
    Rect bounds_;
};

} // namespace marvolen::ui
