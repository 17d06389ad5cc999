/*
 * Records the last presented picture's size, position and source, reads its pixels back once on
 * demand, and copies them opaquely into a bitmap.
 */
#include "host/headless/CapturedFrame.h"

#include <algorithm>
#include <cstddef>

#include "host/display/BitmapData.h"

namespace host::headless {

const std::vector<std::uint32_t>& CapturedFrame::pixels() {
    // source_ is cleared before the read, so later calls return the cached pixels until kept()
    // names a source again.
    if (source_) {
        Source* source = source_;
        source_ = nullptr;
        pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
        source->readKept(pixels_.data(), width_, height_);
        ++readBacks_;
    }
    return pixels_;
}

void CapturedFrame::paint(display::BitmapData& target) {
    if (presents_ == 0 || width_ <= 0 || height_ <= 0) return;
    const std::vector<std::uint32_t>& picture = pixels();
    const int ox = static_cast<int>(x_), oy = static_cast<int>(y_);
    const int tw = target.width(), th = target.height();
    std::uint32_t* out = target.premultipliedPixels();
    // Rows and columns are clipped to the target on both sides; for example, oy = -3 makes the
    // copy start at row 3 of the picture.
    for (int row = std::max(0, -oy); row < height_ && oy + row < th; ++row) {
        const std::uint32_t* src = picture.data() + static_cast<std::ptrdiff_t>(row) * width_;
        std::uint32_t* dst = out + static_cast<std::ptrdiff_t>(oy + row) * tw;
        // Alpha is forced to 0xFF, so the picture covers whatever lies beneath it.
        for (int col = std::max(0, -ox); col < width_ && ox + col < tw; ++col) dst[ox + col] = src[col] | 0xFF000000u;
    }
}

void CapturedFrame::kept(Source* source, int width, int height, double x, double y) {
    source_ = source;
    width_ = width;
    height_ = height;
    x_ = x;
    y_ = y;
    ++presents_;
}

void CapturedFrame::release(Source* source) {
    // Only the source that still holds the unread picture causes a read.
    if (source && source_ == source) pixels();
}

}  // namespace host::headless
