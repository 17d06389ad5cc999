#pragma once
// A point carried as an object, for untyped event data.
//
// host::geom::Point is a plain value class (it sits in hot paths and is copied or written in
// place), but event data is a lang::Value, which holds objects by Ref. A resize event's data is
// therefore one of these, holding the new size as (x = width, y = height).

#include "host/geom/Point.h"
#include "lang/Object.h"

namespace engine::events {

class PointObject : public lang::Object {
public:
    PointObject() noexcept = default;
    PointObject(double x, double y) noexcept : point(x, y) {}
    explicit PointObject(const host::geom::Point& p) noexcept : point(p) {}

    double x() const noexcept { return point.x; }
    double y() const noexcept { return point.y; }

    host::geom::Point point;
};

}  // namespace engine::events
