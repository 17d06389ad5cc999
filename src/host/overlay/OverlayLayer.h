#pragma once
// The native overlay of a window: the stage's display list rasterised each frame into a buffer
// the size of the window's drawable (premultiplied BGRA, top row first), for the back end to
// upload and draw over the GPU frame.
//
// Only what changes costs anything: update() clears the pixels drawn in the previous frame,
// draws the display list again and reports the box that differs from what was uploaded before
// (the union of the old and the new drawing). A stage without children, after the last drawing
// has been cleared away, costs nothing at all.

#include <cstdint>
#include <vector>

#include "host/overlay/Canvas.h"

namespace host::display {
class Stage;
}

namespace host::overlay {

class OverlayLayer {
public:
    OverlayLayer();

    // Redraws the stage's display list at `scale` pixels per stage unit into a width x height
    // buffer; returns the box to upload (empty when nothing changed).
    Canvas::Box update(const display::Stage& stage, int width, int height, double scale = 1.0);

    // Pixels drawn in the last update (empty: nothing to show).
    const Canvas::Box& content() const noexcept { return content_; }
    bool empty() const noexcept { return content_.empty(); }
    const std::uint32_t* pixels() const noexcept { return pixels_.data(); }
    int width() const noexcept { return width_; }
    int height() const noexcept { return height_; }

private:
    std::vector<std::uint32_t> pixels_;
    int width_ = 0;
    int height_ = 0;
    Canvas::Box content_;
};

}  // namespace host::overlay
