/*
 * Validates the pixel-snapping setting and gives the bounds of the shown bitmap. The constructor
 * goes through setPixelSnapping, so a bad value throws there as well.
 */
#include "host/display/Bitmap.h"

#include <cmath>

#include "lang/Error.h"

namespace host::display {

Bitmap::Bitmap(lang::Ref<BitmapData> bitmapData, std::string pixelSnapping, bool smoothing)
    : bitmapData_(std::move(bitmapData)), smoothing_(smoothing) {
    setPixelSnapping(pixelSnapping);
}

Bitmap::~Bitmap() = default;

void Bitmap::setPixelSnapping(const std::string& value) {
    // Exact, case-sensitive comparison: "Auto" is rejected.
    if (value != "never" && value != "always" && value != "auto") {
        throw lang::ArgumentError("Error #2008: Parameter pixelSnapping must be one of the accepted values.", 2008);
    }
    pixelSnapping_ = value;
}

geom::Rectangle Bitmap::localBounds() const {
    // The disposed check must come first, because width() on a disposed BitmapData throws #2015.
    if (!bitmapData_ || bitmapData_->isDisposed()) return geom::Rectangle();
    return geom::Rectangle(0.0, 0.0, bitmapData_->width(), bitmapData_->height());
}

}  // namespace host::display
