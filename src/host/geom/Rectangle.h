#pragma once
// An axis-aligned rectangle of the runtime: x, y, width, height (doubles); right = x + width,
// bottom = y + height. A plain value class (see Point.h for why).
//
// Edges: contains/containsPoint include the left and top edges and exclude the right and bottom
// ones, so tiles that share an edge never both hold a point on it. A rectangle is empty when its
// width or height is 0 or below; intersection and union treat empty rectangles as "no area".
// `union` is a C++ keyword, so the runtime's union is `unionWith`.

#include <algorithm>
#include <string>

#include "host/geom/Point.h"

namespace host::geom {

class Rectangle {
public:
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    constexpr Rectangle() noexcept = default;
    constexpr Rectangle(double x_, double y_, double width_, double height_) noexcept
        : x(x_), y(y_), width(width_), height(height_) {}

    double right() const noexcept { return x + width; }
    void setRight(double value) noexcept { width = value - x; }
    double bottom() const noexcept { return y + height; }
    void setBottom(double value) noexcept { height = value - y; }

    void setTo(double x_, double y_, double width_, double height_) noexcept {
        x = x_;
        y = y_;
        width = width_;
        height = height_;
    }

    bool isEmpty() const noexcept { return width <= 0.0 || height <= 0.0; }
    void setEmpty() noexcept { x = y = width = height = 0.0; }
    bool equals(const Rectangle& r) const noexcept {
        return x == r.x && y == r.y && width == r.width && height == r.height;
    }

    bool contains(double px, double py) const noexcept {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    bool containsPoint(const Point& p) const noexcept { return contains(p.x, p.y); }

    // The overlap; (0, 0, 0, 0) when there is none (touching edges do not overlap).
    Rectangle intersection(const Rectangle& toIntersect) const noexcept {
        Rectangle result = *this;
        result.intersectInPlace(toIntersect);
        return result;
    }
    // The bounding box of both; an empty rectangle adds nothing (the other one is returned).
    Rectangle unionWith(const Rectangle& toUnion) const noexcept {
        if (isEmpty()) return toUnion;
        if (toUnion.isEmpty()) return *this;
        const double l = std::min(x, toUnion.x);
        const double t = std::min(y, toUnion.y);
        const double r = std::max(x + width, toUnion.x + toUnion.width);
        const double b = std::max(y + height, toUnion.y + toUnion.height);
        return Rectangle(l, t, r - l, b - t);
    }

    // Grows by dx on the left and on the right, by dy at the top and at the bottom.
    void inflate(double dx, double dy) noexcept {
        x -= dx;
        width += 2.0 * dx;
        y -= dy;
        height += 2.0 * dy;
    }

    // "(x=0, y=0, w=10, h=10)"
    std::string toString() const;

private:
    void intersectInPlace(const Rectangle& clip) noexcept {
        const double l = std::max(x, clip.x);
        const double r = std::min(x + width, clip.x + clip.width);
        if (r <= l) {
            setEmpty();
            return;
        }
        const double t = std::max(y, clip.y);
        const double b = std::min(y + height, clip.y + clip.height);
        if (b <= t) {
            setEmpty();
            return;
        }
        setTo(l, t, r - l, b - t);
    }
};

}  // namespace host::geom
