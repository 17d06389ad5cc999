#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host/geom/Point.h"
#include "host/geom/Rectangle.h"

using host::geom::Point;
using host::geom::Rectangle;

namespace {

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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.toString() + " & " + c.b.toString());
        const Rectangle r = c.a.intersection(c.b);
        expectRect(r, c.expected.x, c.expected.y, c.expected.width, c.expected.height);
        expectRect(c.b.intersection(c.a), c.expected.x, c.expected.y, c.expected.width, c.expected.height);
        EXPECT_EQ(c.a.intersects(c.b), !c.expected.isEmpty());
        EXPECT_EQ(c.b.intersects(c.a), !c.expected.isEmpty());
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
        EXPECT_EQ(r.contains(c.x, c.y), c.inside) << c.x << ", " << c.y;
        EXPECT_EQ(r.containsPoint(Point(c.x, c.y)), c.inside) << c.x << ", " << c.y;
    }
    // A rectangle without area contains nothing, not even its corner.
    EXPECT_FALSE(Rectangle(5, 5, 0, 10).contains(5, 5));
}

TEST(Rectangle, ContainsRectAllowsSharedRightAndBottomEdges) {
    const Rectangle r(0, 0, 10, 10);
    EXPECT_TRUE(r.containsRect(r));
    EXPECT_TRUE(r.containsRect(Rectangle(5, 5, 5, 5)));
    EXPECT_FALSE(r.containsRect(Rectangle(5, 5, 6, 5)));
    EXPECT_FALSE(r.containsRect(Rectangle(-1, 0, 5, 5)));
    EXPECT_FALSE(r.containsRect(Rectangle(10, 0, 1, 1)));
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
        const Rectangle u = c.a.unionWith(c.b);
        expectRect(u, c.expected.x, c.expected.y, c.expected.width, c.expected.height);
        const Rectangle v = c.b.unionWith(c.a);
        expectRect(v, c.expected.x, c.expected.y, c.expected.width, c.expected.height);
    }
    // Both empty: the argument comes back as it is.
    expectRect(Rectangle(1, 1, 0, 0).unionWith(Rectangle(7, 8, -1, 0)), 7, 8, -1, 0);
}

TEST(Rectangle, EdgeSettersKeepTheOppositeEdge) {
    Rectangle r(10, 20, 30, 40);
    r.setLeft(0);
    expectRect(r, 0, 20, 40, 40);
    r.setTop(30);
    expectRect(r, 0, 30, 40, 30);
    r.setRight(50);
    expectRect(r, 0, 30, 50, 30);
    r.setBottom(35);
    expectRect(r, 0, 30, 50, 5);
    r.setTopLeft(Point(10, 10));
    expectRect(r, 10, 10, 40, 25);
    r.setBottomRight(Point(20, 20));
    expectRect(r, 10, 10, 10, 10);
    r.setSize(Point(3, 4));
    expectRect(r, 10, 10, 3, 4);
    EXPECT_TRUE(r.topLeft().equals(Point(10, 10)));
    EXPECT_TRUE(r.bottomRight().equals(Point(13, 14)));
    EXPECT_TRUE(r.size().equals(Point(3, 4)));
}

TEST(Rectangle, InflateOffsetEmptinessAndText) {
    Rectangle r(10, 10, 4, 6);
    r.inflate(1, 2);
    expectRect(r, 9, 8, 6, 10);
    r.inflate(-3, 0);
    expectRect(r, 12, 8, 0, 10);
    EXPECT_TRUE(r.isEmpty());
    r.offset(-12, 0.5);
    expectRect(r, 0, 8.5, 0, 10);
    EXPECT_EQ(r.toString(), "(x=0, y=8.5, w=0, h=10)");
    EXPECT_TRUE(Rectangle(0, 0, 1, -1).isEmpty());
    EXPECT_FALSE(Rectangle(0, 0, 1, 1).isEmpty());
    r.setEmpty();
    expectRect(r, 0, 0, 0, 0);
    EXPECT_TRUE(r.equals(Rectangle()));
}

TEST(Point, ArithmeticAndText) {
    const Point p(3, 4);
    EXPECT_EQ(p.length(), 5);
    EXPECT_TRUE(p.add(Point(1, -1)).equals(Point(4, 3)));
    EXPECT_TRUE(p.subtract(Point(1, -1)).equals(Point(2, 5)));
    EXPECT_EQ(Point::distance(Point(1, 1), Point(4, 5)), 5);
    EXPECT_EQ(p.toString(), "(x=3, y=4)");
    EXPECT_EQ(Point(-0.5, 1e21).toString(), "(x=-0.5, y=1e+21)");

    Point q = p;
    q.offset(-3, 1);
    EXPECT_TRUE(q.equals(Point(0, 5)));
    q.setTo(kNaN, 0);
    EXPECT_FALSE(q.equals(q));  // NaN never equals
}

TEST(Point, NormalizeInterpolateAndPolar) {
    Point p(3, 4);
    p.normalize(10);
    EXPECT_TRUE(p.equals(Point(6, 8)));
    Point zero;
    zero.normalize(1);
    EXPECT_TRUE(zero.equals(Point(0, 0)));

    const Point a(10, 20), b(30, -20);
    EXPECT_TRUE(Point::interpolate(a, b, 1).equals(a));
    EXPECT_TRUE(Point::interpolate(a, b, 0).equals(b));
    EXPECT_TRUE(Point::interpolate(a, b, 0.5).equals(Point(20, 0)));

    const Point polar = Point::polar(2, M_PI / 2);
    EXPECT_EQ(polar.x, 2 * std::cos(M_PI / 2));
    EXPECT_EQ(polar.y, 2);
}

}  // namespace
