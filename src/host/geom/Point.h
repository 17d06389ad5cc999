#pragma once
// A point (or 2D vector) of the runtime: x and y as doubles.
//
// Point, Rectangle, Matrix and Matrix3D are plain value classes, not lang::Object:
// they sit in hot paths (scratch objects, matrix stacks, vertex transforms) and are copied or
// written in place. Where the runtime took an optional result object ("resultPoint may be
// null"), callers pass a pointer that may be nullptr; where it shared a live object, the owner
// keeps it as a member and hands out a reference.

#include <string>

namespace host::geom {

class Point {
public:
    double x = 0.0;
    double y = 0.0;

    constexpr Point() noexcept = default;
    constexpr Point(double x_, double y_) noexcept : x(x_), y(y_) {}

    void setTo(double x_, double y_) noexcept { x = x_; y = y_; }
    bool equals(const Point& toCompare) const noexcept { return x == toCompare.x && y == toCompare.y; }

    // "(x=1, y=2)"
    std::string toString() const;
};

}  // namespace host::geom
