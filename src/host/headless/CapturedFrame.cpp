#include "host/headless/CapturedFrame.h"

#include <algorithm>
#include <cstddef>

#include "host/display/BitmapData.h"

namespace host::headless {

void CapturedFrame::paint(display::BitmapData& target) const {
    if (presents == 0 || width <= 0 || height <= 0) return;
    const int ox = static_cast<int>(x), oy = static_cast<int>(y);
    const int tw = target.width(), th = target.height();
    std::uint32_t* out = target.premultipliedPixels();
    for (int row = std::max(0, -oy); row < height && oy + row < th; ++row) {
        const std::uint32_t* src = pixels.data() + static_cast<std::ptrdiff_t>(row) * width;
        std::uint32_t* dst = out + static_cast<std::ptrdiff_t>(oy + row) * tw;
        for (int col = std::max(0, -ox); col < width && ox + col < tw; ++col) dst[ox + col] = src[col] | 0xFF000000u;
    }
}

}  // namespace host::headless
