/*
 * Plain value structs whose defaulted equality compares every field exactly; Rect::size keeps the
 * extent and drops the origin.
 */
#pragma once
// Plain geometry values in points.

namespace marvolen::ui {

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    Size size() const { return {width, height}; }
    bool operator==(const Rect&) const = default;
};

} // namespace marvolen::ui
