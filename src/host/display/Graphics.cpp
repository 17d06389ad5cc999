/*
 * Records rectangles and ellipses, each with the fill and line style in force when it was drawn.
 * Later style changes do not alter earlier commands. bounds() unites the commands, widened by half
 * of each stroke.
 */
#include "host/display/Graphics.h"

#include <algorithm>

namespace host::display {

namespace {

double clampAlpha(double a) {
    // a == a is false only for NaN. Other values are clamped, so 1.5 becomes 1.
    if (!(a == a)) return 1.0;  // NaN: the runtime's default
    return std::clamp(a, 0.0, 1.0);
}

}  // namespace

Graphics::Graphics() = default;
Graphics::~Graphics() = default;

void Graphics::beginFill(std::uint32_t color, double alpha) {
    filling_ = true;
    // Only the 24 RGB bits are kept; alpha is stored separately.
    fillColor_ = color & 0xFFFFFFu;
    fillAlpha_ = clampAlpha(alpha);
}

void Graphics::endFill() {
    filling_ = false;
}

void Graphics::lineStyle(double thickness, std::uint32_t color, double alpha, bool, std::string, std::string,
                         std::string, double) {
    // A NaN thickness turns lines off. The trailing style parameters are ignored.
    if (std::isnan(thickness)) {
        lining_ = false;
        return;
    }
    lining_ = true;
    thickness_ = std::clamp(thickness, 0.0, 255.0);
    lineColor_ = color & 0xFFFFFFu;
    lineAlpha_ = clampAlpha(alpha);
}

void Graphics::drawRect(double x, double y, double width, double height) {
    add(Kind::Rectangle, x, y, width, height);
}

void Graphics::drawCircle(double x, double y, double radius) {
    // A circle is stored as its bounding box: (10,10,5) gives an ellipse at (5,5,10,10).
    add(Kind::Ellipse, x - radius, y - radius, 2 * radius, 2 * radius);
}

void Graphics::drawEllipse(double x, double y, double width, double height) {
    add(Kind::Ellipse, x, y, width, height);
}

void Graphics::add(Kind kind, double x, double y, double width, double height) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height)) return;
    // Negative sizes are normalized: x 10 with width -4 becomes x 6 with width 4.
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    if (!filling_ && !lining_) return;  // nothing would be drawn
    commands_.push_back(Command{kind, x, y, width, height, filling_, fillColor_, fillAlpha_, lining_, thickness_,
                                lineColor_, lineAlpha_});
}

geom::Rectangle Graphics::bounds() const {
    if (commands_.empty()) return {};
    // Start values any finite coordinate replaces.
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const Command& c : commands_) {
        // A hairline (thickness 0) still counts as 1 wide. A rectangle (0,0,10,10) with thickness
        // 4 gives (-2,-2,14,14).
        const double half = c.stroked ? std::max(c.thickness, 1.0) * 0.5 : 0.0;
        x0 = std::min(x0, c.x - half);
        y0 = std::min(y0, c.y - half);
        x1 = std::max(x1, c.x + c.width + half);
        y1 = std::max(y1, c.y + c.height + half);
    }
    return geom::Rectangle(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace host::display
