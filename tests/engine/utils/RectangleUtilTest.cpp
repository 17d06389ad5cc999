#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/errors/AbstractClassError.h"
#include "engine/utils/RectangleUtil.h"
#include "host/geom/Matrix.h"
#include "host/geom/Rectangle.h"
#include "lang/Error.h"

namespace {

using engine::utils::RectangleUtil;
using host::geom::Matrix;
using host::geom::Rectangle;

void expectRect(const Rectangle& r, double x, double y, double width, double height) {
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.width, width);
    EXPECT_EQ(r.height, height);
}

TEST(RectangleUtil, Intersect) {
    struct Case {
        Rectangle a, b, expected;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {20, 20, 5, 5}, {0, 0, 0, 0}},    // disjoint: set empty
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},    // touching: zero width at the edge
        {{-5, -5, 30, 30}, {2, 3, 4, 5}, {2, 3, 4, 5}},    // one inside the other
    };
    for (const Case& c : cases) {
        const Rectangle r = RectangleUtil::intersect(c.a, c.b);
        expectRect(r, c.expected.x, c.expected.y, c.expected.width, c.expected.height);
    }

    // The result may be one of the inputs.
    Rectangle a(0, 0, 10, 10);
    const Rectangle r = RectangleUtil::intersect(a, Rectangle(5, 5, 10, 10), &a);
    expectRect(a, 5, 5, 5, 5);
    expectRect(r, 5, 5, 5, 5);
}

TEST(RectangleUtil, FitByScaleMode) {
    struct Case {
        const char* mode;
        bool pixelPerfect;
        Rectangle into, expected;
    };
    const Rectangle source(40, 40, 100, 50);  // its position plays no part
    const Case cases[] = {
        {"showAll", false, {0, 0, 300, 300}, {0, 75, 300, 150}},
        {"noBorder", false, {0, 0, 300, 300}, {-150, 0, 600, 300}},
        {"none", false, {0, 0, 300, 300}, {100, 125, 100, 50}},
        {"none", true, {0, 0, 300, 300}, {100, 125, 100, 50}},
        {"showAll", true, {0, 0, 250, 250}, {25, 75, 200, 100}},     // 2.5 down to 2
        {"noBorder", true, {0, 0, 250, 250}, {-125, 0, 500, 250}},   // 5 stays 5
        {"noBorder", true, {0, 0, 220, 90}, {-40, -30, 300, 150}},   // 2.2 up to 3
        {"showAll", true, {0, 0, 30, 30}, {2.5, 8.75, 25, 12.5}},    // 0.3 down to 1/4
        {"showAll", false, {10, 20, 300, 300}, {10, 95, 300, 150}},  // centred in the target
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.pixelPerfect ? " pixelPerfect" : ""));
        Rectangle result(1, 2, 3, 4);
        const Rectangle r = RectangleUtil::fit(source, c.into, c.mode, c.pixelPerfect, &result);
        expectRect(result, c.expected.x, c.expected.y, c.expected.width, c.expected.height);
        expectRect(r, c.expected.x, c.expected.y, c.expected.width, c.expected.height);
    }
    // "showAll" is the default.
    expectRect(RectangleUtil::fit(source, Rectangle(0, 0, 300, 300)), 0, 75, 300, 150);
}

TEST(RectangleUtil, FitRejectsUnknownScaleModes) {
    for (const char* mode : {"stretch", "ShowAll", ""}) {
        Rectangle result(1, 2, 3, 4);
        try {
            RectangleUtil::fit(Rectangle(0, 0, 10, 10), Rectangle(0, 0, 20, 20), mode, false, &result);
            ADD_FAILURE() << "no error for " << mode;
        } catch (const lang::ArgumentError& e) {
            EXPECT_EQ(e.message(), std::string("Invalid scaleMode: ") + mode);
        }
        expectRect(result, 1, 2, 3, 4);
    }
}

// The pixel-perfect factor, seen through fit: a 100×100 square into a square of side 100·f has
// the factor f in both directions ("showAll" rounds it down, "noBorder" up).
double fittedWidth(double targetSide, bool up) {
    return RectangleUtil::fit(Rectangle(0, 0, 100, 100), Rectangle(0, 0, targetSide, targetSide),
                              up ? "noBorder" : "showAll", true)
        .width;
}
double suitableFactor(double targetSide, bool up) { return fittedWidth(targetSide, up) / 100; }

TEST(RectangleUtil, NextSuitableScaleFactor) {
    struct Case {
        double side;  // 100 × factor
        bool up;
        double expected;
    };
    const Case cases[] = {
        {30, true, 1.0 / 3},  {30, false, 0.25}, {45, true, 0.5}, {50, true, 1},    {90, false, 0.5},
        {120, true, 2},       {120, false, 1},   {100, true, 1},  {100, false, 1},  {50, false, 0.5},
        {25, false, 0.25},    {0.15, false, 1.0 / 667}, {0.15, true, 1.0 / 666},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "factor " << c.side / 100 << (c.up ? " up" : " down"));
        EXPECT_DOUBLE_EQ(suitableFactor(c.side, c.up), c.expected);
    }
}

// The search for the divisor starts near 1/factor; it must end exactly where a search from 1
// step by step ends.
TEST(RectangleUtil, NextSuitableScaleFactorMatchesTheStepwiseSearch) {
    auto stepwise = [](double factor, bool up) {
        double d = 1;
        if (up) {
            if (factor >= 0.5) return std::ceil(factor);
            while (factor < 1 / (d + 1)) ++d;
        } else {
            if (factor >= 1) return std::floor(factor);
            while (factor < 1 / d) ++d;
        }
        return 1 / d;
    };
    for (int n = 2; n <= 400; ++n) {
        // Exact reciprocals and their neighbours on either side.
        for (double side : {100.0 / n, std::nextafter(100.0 / n, 0.0), std::nextafter(100.0 / n, 1e9), 73.0 / n}) {
            const double factor = side / 100;
            for (bool up : {false, true}) {
                SCOPED_TRACE(testing::Message() << "factor " << factor << (up ? " up" : " down"));
                EXPECT_EQ(fittedWidth(side, up), 100 * stepwise(factor, up));
            }
        }
    }
}

TEST(RectangleUtil, PixelPerfectFitRefusesFactorsWithoutAnEnd) {
    // A target of zero or negative size, or so small that no reciprocal of a sensible whole
    // number reaches it, would make the search run forever.
    for (double side : {0.0, -10.0, 1e-9, 100 / (RectangleUtil::kMaxDivisor * 2)}) {
        for (const char* mode : {"showAll", "noBorder"}) {
            Rectangle result(1, 2, 3, 4);
            EXPECT_THROW(RectangleUtil::fit(Rectangle(0, 0, 100, 100), Rectangle(0, 0, side, side), mode, true, &result),
                         lang::ArgumentError)
                << mode << " into " << side;
            expectRect(result, 1, 2, 3, 4);
        }
    }
    // The smallest accepted factor still gives an answer.
    EXPECT_DOUBLE_EQ(suitableFactor(100 / RectangleUtil::kMaxDivisor, false), 1 / RectangleUtil::kMaxDivisor);

    // Without pixelPerfect the factor is used as it is.
    expectRect(RectangleUtil::fit(Rectangle(0, 0, 100, 100), Rectangle(0, 0, 0, 0)), 0, 0, 0, 0);
    // 0/0 gives a NaN factor, which the pixel-perfect step turns into 1.
    expectRect(RectangleUtil::fit(Rectangle(0, 0, 0, 0), Rectangle(0, 0, 0, 0), "showAll", true), 0, 0, 0, 0);
}

TEST(RectangleUtil, Normalize) {
    Rectangle r(10, 10, -4, -6);
    RectangleUtil::normalize(r);
    expectRect(r, 6, 4, 4, 6);
    Rectangle positive(1, 2, 3, 4);
    RectangleUtil::normalize(positive);
    expectRect(positive, 1, 2, 3, 4);
}

TEST(RectangleUtil, GetBoundsTakesTheRectangleAtTheOrigin) {
    const Rectangle r(5, 5, 10, 20);
    expectRect(RectangleUtil::getBounds(r, Matrix()), 0, 0, 10, 20);
    expectRect(RectangleUtil::getBounds(r, Matrix(0, 1, -1, 0, 0, 0)), -20, 0, 20, 10);

    Rectangle result;
    const Rectangle out = RectangleUtil::getBounds(Rectangle(0, 0, 10, 10), Matrix(2, 0, 1, -3, 10, 20), &result);
    expectRect(result, 10, -10, 30, 30);
    expectRect(out, 10, -10, 30, 30);
}

TEST(RectangleUtil, CannotBeInstantiated) {
    EXPECT_THROW(RectangleUtil(), engine::errors::AbstractClassError);
}

}  // namespace
