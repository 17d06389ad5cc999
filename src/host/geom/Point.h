#pragma once
// A point (or 2D vector) of the runtime: x and y as doubles.
//
// Point, Rectangle, Matrix, Matrix3D and Vector3D are plain value classes, not lang::Object:
// they sit in hot paths (scratch objects, matrix stacks, vertex transforms) and are copied or
// written in place. Where the runtime took an optional result object ("resultPoint may be
// null"), callers pass a pointer that may be nullptr; where it shared a live object, the owner
// keeps it as a member and hands out a reference.

#include <cmath>
#include <string>

namespace host::geom {

class Point {
public:
    double x = 0.0;
    double y = 0.0;

    constexpr Point() noexcept = default;
    constexpr Point(double x_, double y_) noexcept : x(x_), y(y_) {}

    // Distance from (0, 0).
    double length() const noexcept { return std::sqrt(x * x + y * y); }

    Point add(const Point& v) const noexcept { return Point(x + v.x, y + v.y); }
    Point subtract(const Point& v) const noexcept { return Point(x - v.x, y - v.y); }
    Point clone() const noexcept { return *this; }
    void copyFrom(const Point& source) noexcept { x = source.x; y = source.y; }
    void setTo(double x_, double y_) noexcept { x = x_; y = y_; }
    void offset(double dx, double dy) noexcept { x += dx; y += dy; }
    bool equals(const Point& toCompare) const noexcept { return x == toCompare.x && y == toCompare.y; }

    // Scales the point to the given length. The zero point stays as it is (it has no direction).
    void normalize(double thickness) noexcept {
        if (x != 0.0 || y != 0.0) {
            const double relative = thickness / length();
            x *= relative;
            y *= relative;
        }
    }

    // "(x=1, y=2)"
    std::string toString() const;

    static double distance(const Point& pt1, const Point& pt2) noexcept {
        const double dx = pt2.x - pt1.x;
        const double dy = pt2.y - pt1.y;
        return std::sqrt(dx * dx + dy * dy);
    }
    // f = 1 gives pt1, f = 0 gives pt2.
    static Point interpolate(const Point& pt1, const Point& pt2, double f) noexcept {
        return Point(pt2.x + f * (pt1.x - pt2.x), pt2.y + f * (pt1.y - pt2.y));
    }
    // The point at distance len from the origin in direction angle (radians).
    static Point polar(double len, double angle) noexcept {
        return Point(len * std::cos(angle), len * std::sin(angle));
    }
};

}  // namespace host::geom
