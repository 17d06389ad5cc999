#pragma once
// Operations on axis-aligned rectangles: the intersection of two (clip rectangles, filter
// bounds), fitting one into another by a scale mode, making a size non-negative, and the
// bounding box of a rectangle under a 2D matrix. With a result rectangle given, nothing
// allocates; without one the result is returned by value.

#include <string>

#include "host/geom/Matrix.h"
#include "host/geom/Point.h"
#include "host/geom/Rectangle.h"

namespace engine::utils {

class RectangleUtil {
public:
    // Static-only: constructing one throws AbstractClassError.
    RectangleUtil();

    // The overlap of the two rectangles. Rectangles that only touch give a rectangle of zero
    // width or height at the shared edge; disjoint ones give (0, 0, 0, 0). resultRect may be one
    // of the inputs.
    static host::geom::Rectangle intersect(const host::geom::Rectangle& rect1, const host::geom::Rectangle& rect2,
                                           host::geom::Rectangle* resultRect = nullptr);

    // Scales the size of `rectangle` (its position is not used) by the scale mode ("showAll",
    // "noBorder" or "none") and centres it in `into`. With pixelPerfect, a "showAll" or
    // "noBorder" factor becomes the nearest whole number or reciprocal of one in the direction
    // that keeps the mode's promise. Throws ArgumentError "Invalid scaleMode: <mode>" for any other
    // mode, and for pixelPerfect with a target whose factor is 0, negative or tiny (see
    // nextSuitableScaleFactor); the result is untouched then.
    static host::geom::Rectangle fit(const host::geom::Rectangle& rectangle, const host::geom::Rectangle& into,
                                     const std::string& scaleMode = "showAll", bool pixelPerfect = false,
                                     host::geom::Rectangle* resultRect = nullptr);

    // A negative width or height becomes positive, with x or y moved so the area stays put.
    static void normalize(host::geom::Rectangle& rect);

    // The axis-aligned bounds of the rectangle's area, taken at the origin (its own x and y are
    // not used), transformed by the matrix.
    static host::geom::Rectangle getBounds(const host::geom::Rectangle& rectangle,
                                           const host::geom::Matrix& transformationMatrix,
                                           host::geom::Rectangle* resultRect = nullptr);

    // Reciprocals 1/d below this are refused: no rectangle is scaled pixel-exactly to that.
    static constexpr double kMaxDivisor = 16777216.0;  // 2^24

private:
    // The nearest pixel-exact factor: a whole number, or 1/d for a whole d. `up` gives the
    // nearest one not below the factor, otherwise the nearest one not above it. NaN gives 1.
    // Throws ArgumentError for a factor of 0 or below or under 1/kMaxDivisor.
    static double nextSuitableScaleFactor(double factor, bool up);

    static host::geom::Point sHelperPoint;
    static const host::geom::Point sPositions[4];
};

}  // namespace engine::utils
