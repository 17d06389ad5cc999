#pragma once
// A display object that shows a BitmapData at its position and scale. The bitmap data is shared
// (several Bitmaps may show one); a null or disposed one shows nothing. With smoothing the
// pixels are filtered bilinearly when scaled, else the nearest one is taken.

#include <string>

#include "host/display/BitmapData.h"
#include "host/display/DisplayObject.h"

namespace host::display {

class Bitmap : public DisplayObject {
public:
    explicit Bitmap(lang::Ref<BitmapData> bitmapData = nullptr, std::string pixelSnapping = "auto",
                    bool smoothing = false);
    ~Bitmap() override;

    const lang::Ref<BitmapData>& bitmapData() const noexcept { return bitmapData_; }
    bool smoothing() const noexcept { return smoothing_; }
    // "never", "always" or "auto"; anything else is the runtime's ArgumentError.
    const std::string& pixelSnapping() const noexcept { return pixelSnapping_; }
    void setPixelSnapping(const std::string& value);

    // The bitmap's pixels (empty without a usable bitmap); width and height are its size times
    // the scale.
    geom::Rectangle localBounds() const override;

private:
    lang::Ref<BitmapData> bitmapData_;
    std::string pixelSnapping_;
    bool smoothing_;
};

}  // namespace host::display
