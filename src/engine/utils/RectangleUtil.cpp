#include "engine/utils/RectangleUtil.h"

#include <cmath>
#include <limits>

#include "engine/errors/AbstractClassError.h"
#include "engine/utils/ScaleMode.h"
#include "lang/Error.h"
#include "lang/Number.h"

namespace engine::utils {

using host::geom::Matrix;
using host::geom::Point;
using host::geom::Rectangle;

Point RectangleUtil::sHelperPoint;
const Point RectangleUtil::sPositions[4] = {Point(0, 0), Point(1, 0), Point(0, 1), Point(1, 1)};

namespace {

// The language's Math.min and Math.max: NaN when either argument is NaN.
double minOf(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<double>::quiet_NaN();
    return a < b ? a : b;
}
double maxOf(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<double>::quiet_NaN();
    return a > b ? a : b;
}

}  // namespace

RectangleUtil::RectangleUtil() { throw errors::AbstractClassError(); }

Rectangle RectangleUtil::intersect(const Rectangle& rect1, const Rectangle& rect2, Rectangle* resultRect) {
    Rectangle local;
    Rectangle& result = resultRect ? *resultRect : local;

    const double left = maxOf(rect1.x, rect2.x);
    const double right = minOf(rect1.x + rect1.width, rect2.x + rect2.width);
    const double top = maxOf(rect1.y, rect2.y);
    const double bottom = minOf(rect1.y + rect1.height, rect2.y + rect2.height);

    if (left > right || top > bottom)
        result.setEmpty();
    else
        result.setTo(left, top, right - left, bottom - top);
    return result;
}

Rectangle RectangleUtil::fit(const Rectangle& rectangle, const Rectangle& into, const std::string& scaleMode,
                             bool pixelPerfect, Rectangle* resultRect) {
    if (!ScaleMode::isValid(scaleMode)) throw lang::ArgumentError("Invalid scaleMode: " + scaleMode);

    const double factorX = into.width / rectangle.width;
    const double factorY = into.height / rectangle.height;
    double factor = 1.0;

    if (scaleMode == ScaleMode::SHOW_ALL) {
        factor = minOf(factorX, factorY);
        if (pixelPerfect) factor = nextSuitableScaleFactor(factor, false);
    } else if (scaleMode == ScaleMode::NO_BORDER) {
        factor = maxOf(factorX, factorY);
        if (pixelPerfect) factor = nextSuitableScaleFactor(factor, true);
    }

    const double width = rectangle.width * factor;
    const double height = rectangle.height * factor;

    Rectangle local;
    Rectangle& result = resultRect ? *resultRect : local;
    result.setTo(into.x + (into.width - width) * 0.5, into.y + (into.height - height) * 0.5, width, height);
    return result;
}

double RectangleUtil::nextSuitableScaleFactor(double factor, bool up) {
    // A factor of 0 or below has no reciprocal to approach, and a tiny one would need a search
    // of billions of steps (and past 2^53 the divisor stops growing at all): refuse both.
    if (factor <= 0.0 || factor < 1.0 / kMaxDivisor)
        throw lang::ArgumentError("Invalid scale factor: " + lang::str(factor));

    if (up) {
        if (factor >= 0.5) return std::ceil(factor);
    } else {
        if (factor >= 1.0) return std::floor(factor);
    }
    if (std::isnan(factor)) return 1.0;

    // The step conditions below hold for every divisor under the answer and for none from it on,
    // so the search may start at any divisor not above the answer. Starting just under 1/factor
    // (stepping back while the start is too far) gives the result of a search from 1 in a few
    // steps.
    const int step = up ? 1 : 0;
    double divisor = std::floor(1.0 / factor) - 2.0;
    if (divisor < 1.0) divisor = 1.0;
    while (divisor > 1.0 && !(factor < 1.0 / (divisor - 1.0 + step))) divisor -= 1.0;
    while (factor < 1.0 / (divisor + step)) divisor += 1.0;
    return 1.0 / divisor;
}

void RectangleUtil::normalize(Rectangle& rect) {
    if (rect.width < 0) {
        rect.width = -rect.width;
        rect.x -= rect.width;
    }
    if (rect.height < 0) {
        rect.height = -rect.height;
        rect.y -= rect.height;
    }
}

Rectangle RectangleUtil::getBounds(const Rectangle& rectangle, const Matrix& transformationMatrix,
                                   Rectangle* resultRect) {
    const double maxValue = std::numeric_limits<double>::max();
    double minX = maxValue, maxX = -maxValue;
    double minY = maxValue, maxY = -maxValue;

    for (const Point& position : sPositions) {
        const double x = position.x * rectangle.width;
        const double y = position.y * rectangle.height;
        sHelperPoint.x = transformationMatrix.tx + (transformationMatrix.a * x + transformationMatrix.c * y);
        sHelperPoint.y = transformationMatrix.ty + (transformationMatrix.d * y + transformationMatrix.b * x);
        minX = minOf(minX, sHelperPoint.x);
        maxX = maxOf(maxX, sHelperPoint.x);
        minY = minOf(minY, sHelperPoint.y);
        maxY = maxOf(maxY, sHelperPoint.y);
    }

    Rectangle local;
    Rectangle& result = resultRect ? *resultRect : local;
    result.setTo(minX, minY, maxX - minX, maxY - minY);
    return result;
}

}  // namespace engine::utils
