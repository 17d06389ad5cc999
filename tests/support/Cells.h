#pragma once
// Exact checks of what axis-aligned rectangles cover: their edges cut an area into cells over each
// of which every one of them covers either the whole cell or none of it, so asking each cell's
// middle answers for the whole area.

#include <algorithm>
#include <vector>

#include "host/geom/Point.h"
#include "host/geom/Rectangle.h"

namespace km2test {

// The middles of the cells into which the edges of `rects` cut `area`; cuts less than `minCell`
// apart count as one.
inline std::vector<host::geom::Point> cellMiddles(const host::geom::Rectangle& area,
                                                  const std::vector<host::geom::Rectangle>& rects, double minCell) {
    std::vector<double> xs{area.x, area.right()}, ys{area.y, area.bottom()};
    for (const host::geom::Rectangle& r : rects) {
        xs.push_back(r.x);
        xs.push_back(r.right());
        ys.push_back(r.y);
        ys.push_back(r.bottom());
    }
    const auto cuts = [minCell](std::vector<double>& v, double from, double to) {
        for (double& c : v) c = std::clamp(c, from, to);
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end(), [minCell](double a, double b) { return b - a < minCell; }), v.end());
    };
    cuts(xs, area.x, area.right());
    cuts(ys, area.y, area.bottom());
    std::vector<host::geom::Point> middles;
    for (std::size_t i = 1; i < xs.size(); ++i) {
        for (std::size_t j = 1; j < ys.size(); ++j) middles.push_back({(xs[i - 1] + xs[i]) / 2, (ys[j - 1] + ys[j]) / 2});
    }
    return middles;
}

}  // namespace km2test
