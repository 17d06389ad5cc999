/*
 * Checks Rectangle intersection, containment, union, edge setters, inflate, emptiness and text,
 * and Point equality and text. Every rectangle is compared exactly, field by field, through
 * expectRect.
 */
#include <gtest/gtest.h>

#include <limits>

#include "host/geom/Point.h"
#include "host/geom/Rectangle.h"

using host::geom::Point;
using host::geom::Rectangle;

namespace {

// A NaN coordinate must fail every containment and equality test below.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void expectRect(const Rectangle& r, double x, double y, double w, double h) {
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.width, w);
    EXPECT_EQ(r.height, h);
}

TEST(Rectangle, IntersectionIsEmptyWhenNothingOverlaps) {
    struct Case { Rectangle a, b, expected; };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},          // contained
        {{0, 0, 10, 10}, {20, 20, 5, 5}, {0, 0, 0, 0}},        // apart
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {0, 0, 0, 0}},         // touching at the right edge
        {{0, 0, 10, 10}, {0, 10, 5, 5}, {0, 0, 0, 0}},         // touching at the bottom edge
        {{0, 0, 10, 10}, {3, 3, 0, 4}, {0, 0, 0, 0}},          // zero width inside
        {{-5, -5, 10, 10}, {-10, 0, 8, 100}, {-5, 0, 3, 5}},
        {{0, 0, 10, 10}, {5, 15, 10, 10}, {0, 0, 0, 0}},       // overlap in x only
    };
    // Each case runs in both orders, so intersection must be symmetric, and any empty overlap,
    // touching edges and zero width included, must come back as (0, 0, 0, 0).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.toString() + " & " + c.b.toString());
        // For (-5, -5, 10, 10) and (-10, 0, 8, 100) the overlap runs over x -5..-2 and y 0..5,
        // giving (-5, 0, 3, 5).
        const Rectangle r = c.a.intersection(c.b);
        expectRect(r, c.expected.x, c.expected.y, c.expected.width, c.expected.height);
        expectRect(c.b.intersection(c.a), c.expected.x, c.expected.y, c.expected.width, c.expected.height);
    }
}

TEST(Rectangle, ContainsTheLeftAndTopEdgeButNotTheRightAndBottom) {
    const Rectangle r(10, 20, 30, 40);  // right 40, bottom 60
    struct Case { double x, y; bool inside; };
    const Case cases[] = {
        {10, 20, true},   {25, 20, true},    {10, 50, true},  {39.999, 59.999, true},
        {40, 30, false},  {25, 60, false},   {40, 60, false}, {9.999, 30, false},
        {25, 19.999, false}, {kNaN, 30, false}, {25, kNaN, false},
    };
    for (const Case& c : cases) {
        // contains and containsPoint must agree: x must lie in [left, right) and y in [top,
        // bottom), and a NaN fails both.
        EXPECT_EQ(r.contains(c.x, c.y), c.inside) << c.x << ", " << c.y;
        EXPECT_EQ(r.containsPoint(Point(c.x, c.y)), c.inside) << c.x << ", " << c.y;
    }
    // A rectangle without area contains nothing, not even its corner.
    EXPECT_FALSE(Rectangle(5, 5, 0, 10).contains(5, 5));
}

TEST(Rectangle, UnionIgnoresEmptyRectangles) {
    struct Case { Rectangle a, b, expected; };
    const Case cases[] = {
        {{0, 0, 10, 10}, {20, 5, 5, 20}, {0, 0, 25, 25}},
        {{0, 0, 10, 10}, {2, 2, 2, 2}, {0, 0, 10, 10}},
        {{100, 100, 0, 0}, {1, 2, 3, 4}, {1, 2, 3, 4}},     // empty far away adds nothing
        {{1, 2, 3, 4}, {-50, -50, 10, 0}, {1, 2, 3, 4}},
        {{1, 2, 3, 4}, {-50, -50, -10, 5}, {1, 2, 3, 4}},    // negative width is empty too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.toString() + " | " + c.b.toString());
        // An empty rectangle, zero or negative in width or height, adds nothing wherever it lies;
        // the first case spans x 0..25 and y 0..25.
        const Rectangle u = c.a.unionWith(c.b);
        expectRect(u, c.expected.x, c.expected.y, c.expected.width, c.expected.height);
        const Rectangle v = c.b.unionWith(c.a);
        expectRect(v, c.expected.x, c.expected.y, c.expected.width, c.expected.height);
    }
    // Both empty: the argument comes back as it is.
    expectRect(Rectangle(1, 1, 0, 0).unionWith(Rectangle(7, 8, -1, 0)), 7, 8, -1, 0);
}

TEST(Rectangle, EdgeSettersKeepTheOppositeEdge) {
    Rectangle r(0, 30, 40, 30);
    // setRight keeps x, so width = 50 - 0; setBottom keeps y, so height = 35 - 30 = 5.
    r.setRight(50);
    expectRect(r, 0, 30, 50, 30);
    r.setBottom(35);
    expectRect(r, 0, 30, 50, 5);
}

TEST(Rectangle, InflateEmptinessAndText) {
    Rectangle r(10, 10, 4, 6);
    // inflate(dx, dy) moves x by -dx and y by -dy and grows the width by 2*dx and the height by
    // 2*dy, so (10, 10, 4, 6) becomes (9, 8, 6, 10); the negative inflate then shrinks the width 6
    // to 0.
    r.inflate(1, 2);
    expectRect(r, 9, 8, 6, 10);
    r.inflate(-3, 0);
    expectRect(r, 12, 8, 0, 10);
    EXPECT_TRUE(r.isEmpty());
    EXPECT_EQ(r.toString(), "(x=12, y=8, w=0, h=10)");
    EXPECT_TRUE(Rectangle(0, 0, 1, -1).isEmpty());
    EXPECT_FALSE(Rectangle(0, 0, 1, 1).isEmpty());
    r.setEmpty();
    expectRect(r, 0, 0, 0, 0);
    EXPECT_TRUE(r.equals(Rectangle()));
}

TEST(Point, EqualityAndText) {
    const Point p(3, 4);
    EXPECT_EQ(p.toString(), "(x=3, y=4)");
    // Whole numbers print without a decimal point, and very large ones in exponent form.
    EXPECT_EQ(Point(-0.5, 1e21).toString(), "(x=-0.5, y=1e+21)");

    Point q = p;
    q.setTo(0, 5);
    EXPECT_TRUE(q.equals(Point(0, 5)));
    q.setTo(kNaN, 0);
    EXPECT_FALSE(q.equals(q));  // NaN never equals
}

}  // namespace
