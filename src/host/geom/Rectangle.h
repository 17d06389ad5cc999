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

    // Edge accessors. Moving the left or top edge keeps the right or bottom edge in place;
    // moving the right or bottom edge changes only the size.
    double left() const noexcept { return x; }
    void setLeft(double value) noexcept { width += x - value; x = value; }
    double right() const noexcept { return x + width; }
    void setRight(double value) noexcept { width = value - x; }
    double top() const noexcept { return y; }
    void setTop(double value) noexcept { height += y - value; y = value; }
    double bottom() const noexcept { return y + height; }
    void setBottom(double value) noexcept { height = value - y; }

    Point topLeft() const noexcept { return Point(x, y); }
    void setTopLeft(const Point& p) noexcept {
        width += x - p.x;
        height += y - p.y;
        x = p.x;
        y = p.y;
    }
    Point bottomRight() const noexcept { return Point(x + width, y + height); }
    void setBottomRight(const Point& p) noexcept {
        width = p.x - x;
        height = p.y - y;
    }
    Point size() const noexcept { return Point(width, height); }
    void setSize(const Point& p) noexcept {
        width = p.x;
        height = p.y;
    }

    void setTo(double x_, double y_, double width_, double height_) noexcept {
        x = x_;
        y = y_;
        width = width_;
        height = height_;
    }
    void copyFrom(const Rectangle& source) noexcept { *this = source; }
    Rectangle clone() const noexcept { return *this; }

    bool isEmpty() const noexcept { return width <= 0.0 || height <= 0.0; }
    void setEmpty() noexcept { x = y = width = height = 0.0; }
    bool equals(const Rectangle& r) const noexcept {
        return x == r.x && y == r.y && width == r.width && height == r.height;
    }

    bool contains(double px, double py) const noexcept {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    bool containsPoint(const Point& p) const noexcept { return contains(p.x, p.y); }
    // True when r lies wholly inside (its right and bottom edges may lie on this one's).
    bool containsRect(const Rectangle& r) const noexcept {
        const double r1 = r.x + r.width;
        const double b1 = r.y + r.height;
        const double r2 = x + width;
        const double b2 = y + height;
        return r.x >= x && r.x < r2 && r.y >= y && r.y < b2 && r1 > x && r1 <= r2 && b1 > y && b1 <= b2;
    }

    // The overlap; (0, 0, 0, 0) when there is none (touching edges do not overlap).
    Rectangle intersection(const Rectangle& toIntersect) const noexcept {
        Rectangle result = *this;
        result.intersectInPlace(toIntersect);
        return result;
    }
    // Whether the overlap has an area, as !intersection(r).isEmpty() without building it.
    bool intersects(const Rectangle& toIntersect) const noexcept {
        const double l = std::max(x, toIntersect.x);
        const double r = std::min(x + width, toIntersect.x + toIntersect.width);
        if (r <= l) return false;
        const double t = std::max(y, toIntersect.y);
        const double b = std::min(y + height, toIntersect.y + toIntersect.height);
        if (b <= t) return false;
        return !(r - l <= 0.0 || b - t <= 0.0);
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
    void inflatePoint(const Point& p) noexcept { inflate(p.x, p.y); }
    void offset(double dx, double dy) noexcept {
        x += dx;
        y += dy;
    }
    void offsetPoint(const Point& p) noexcept { offset(p.x, p.y); }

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
