/*
 * Keeps a window-sized pixel buffer and redraws the stage into it on each update, clearing only
 * the box drawn last time and returning the union of the old and new drawn boxes as the part to
 * upload.
 */
#include "host/overlay/OverlayLayer.h"

#include <algorithm>

#include "host/display/Stage.h"
#include "host/overlay/OverlayRenderer.h"

namespace host::overlay {

OverlayLayer::OverlayLayer() = default;

Canvas::Box OverlayLayer::update(const display::Stage& stage, int width, int height, double scale) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    Canvas::Box changed;
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
        // Whatever a consumer kept of the old size is stale: the whole buffer counts as changed.
        changed = Canvas::Box{0, 0, width, height};
        content_ = Canvas::Box{};
    }
    // A stage that has just lost its children still takes one more pass, so that its old pixels
    // are cleared and reported.
    if (stage.numChildren() == 0 && content_.empty()) return changed;
    Canvas canvas(pixels_.data(), width_, height_, width_);
    canvas.clear(content_);
    changed.unite(content_);
    OverlayRenderer::renderStage(stage, canvas, scale);
    content_ = canvas.drawn();
    changed.unite(content_);
    return changed;
}

}  // namespace host::overlay
