#pragma once
// The runtime's bitmap: width x height pixels of 32-bit ARGB.
//
// Pixels are stored premultiplied by alpha (0xAARRGGBB with each colour channel already
// multiplied by alpha / 255), as the runtime keeps them: that is the form GPU uploads take
// ("bgra" texture data is premultiplied) and the form read back from the GPU. Colour values go
// in and out straight: setPixel32 and fillRect premultiply, getPixel32 divides again, so a
// value with low alpha does not come back exactly (the runtime loses the same precision).
// An opaque bitmap (transparent = false) keeps alpha at 0xFF whatever is written.
//
// After dispose() every operation throws the runtime's ArgumentError "Error #2015: Invalid
// BitmapData." (id 2015); so does construction with a size outside 1..8191.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/geom/Matrix.h"
#include "host/geom/Point.h"
#include "host/geom/Rectangle.h"
#include "lang/Object.h"

namespace host::utils {
class ByteArray;
}

namespace host::display {

class DisplayObject;

class BitmapData : public lang::Object {
public:
    static constexpr std::int32_t MAX_SIZE = 8191;

    BitmapData(std::int32_t width, std::int32_t height, bool transparent = true, std::uint32_t fillColor = 0xFFFFFFFF);

    std::int32_t width() const;
    std::int32_t height() const;
    bool transparent() const noexcept { return transparent_; }
    // (0, 0, width, height).
    geom::Rectangle rect() const;

    // The straight ARGB value at (x, y); 0 outside the bitmap.
    std::uint32_t getPixel32(std::int32_t x, std::int32_t y) const;
    // Outside the bitmap nothing happens.
    void setPixel32(std::int32_t x, std::int32_t y, std::uint32_t argb);

    // Fills the part of `rect` inside the bitmap (edges truncated to whole pixels).
    void fillRect(const geom::Rectangle& rect, std::uint32_t argb);
    // Copies `sourceRect` of `source` to `destPoint`, clipped to both bitmaps. Without
    // `mergeAlpha` the pixels replace what is there; with it they are composited over it.
    // Copying within one bitmap works with overlapping areas.
    void copyPixels(const BitmapData& source, const geom::Rectangle& sourceRect, const geom::Point& destPoint,
                    bool mergeAlpha = false);
    // Draws `source` transformed by `matrix` (identity when null) over this bitmap ("normal"
    // compositing), only inside `clipRect` when given. Each destination pixel whose centre maps
    // into the source takes the source there: the nearest pixel, or with `smoothing` the
    // bilinear mix of the four around it (edges clamped).
    void draw(const BitmapData& source, const geom::Matrix* matrix = nullptr, const geom::Rectangle* clipRect = nullptr,
              bool smoothing = false);
    // Draws what the display object `source` shows (its graphics, bitmap or text and its
    // children; not its own position, scale or alpha) transformed by `matrix` (identity when
    // null), only inside `clipRect` when given, composited over this bitmap.
    void draw(const DisplayObject& source, const geom::Matrix* matrix = nullptr,
              const geom::Rectangle* clipRect = nullptr);
    // Writes rect.width x rect.height pixels (the rectangle clipped to the bitmap) from straight
    // ARGB 32-bit values read with the array's byte order from its position, row by row.
    // Running out of bytes throws the array's end-of-file error; the pixels read until then stay.
    void setPixels(const geom::Rectangle& rect, utils::ByteArray& input);

    // Frees the pixels; the object is unusable afterwards.
    void dispose() noexcept;
    bool isDisposed() const noexcept { return disposed_; }

    // The stored premultiplied pixels, top row first, width() per row.
    const std::uint32_t* premultipliedPixels() const;
    std::uint32_t* premultipliedPixels();

    static std::uint32_t premultiply(std::uint32_t argb) noexcept;
    static std::uint32_t unpremultiply(std::uint32_t premultiplied) noexcept;
    // Premultiplied `source` composited over premultiplied `destination`.
    static std::uint32_t over(std::uint32_t source, std::uint32_t destination) noexcept;
    // The premultiplied colour at (u, v) of `width` x `height` premultiplied pixels (top row
    // first): the texel under it, or with `smoothing` the bilinear mix of the four around it
    // (weights in 1/256 steps, so the result does not depend on rounding modes). Texels outside
    // repeat the nearest edge. Inline: the drawing loops call these for every pixel.
    static std::uint32_t sample(const std::uint32_t* pixels, std::int32_t width, std::int32_t height, double u,
                                double v, bool smoothing) noexcept;

private:
    void checkValid() const;
    // Integer pixel bounds of `r` clipped to the bitmap; false when nothing is left.
    bool clip(const geom::Rectangle& r, std::int32_t& x0, std::int32_t& y0, std::int32_t& x1, std::int32_t& y1) const;

    std::int32_t width_;
    std::int32_t height_;
    bool transparent_;
    bool disposed_ = false;
    std::vector<std::uint32_t> pixels_;
};

inline std::uint32_t BitmapData::over(std::uint32_t source, std::uint32_t destination) noexcept {
    const std::uint32_t sa = source >> 24;
    if (sa == 255) return source;
    if (source == 0) return destination;
    const std::uint32_t k = 255 - sa;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t c = ((source >> shift) & 0xFFu) + (((destination >> shift) & 0xFFu) * k + 127) / 255;
        out |= std::min<std::uint32_t>(c, 255) << shift;
    }
    return out;
}

inline std::uint32_t BitmapData::sample(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                                        double u, double v, bool smoothing) noexcept {
    auto texel = [&](std::int32_t x, std::int32_t y) {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    };
    if (!smoothing) return texel(static_cast<std::int32_t>(u), static_cast<std::int32_t>(v));
    const double fu = u - 0.5, fv = v - 0.5;
    const double bu = std::floor(fu), bv = std::floor(fv);
    const auto wu = static_cast<std::uint32_t>(std::lround((fu - bu) * 256.0));
    const auto wv = static_cast<std::uint32_t>(std::lround((fv - bv) * 256.0));
    const auto ix = static_cast<std::int32_t>(bu), iy = static_cast<std::int32_t>(bv);
    const std::uint32_t p00 = texel(ix, iy), p10 = texel(ix + 1, iy), p01 = texel(ix, iy + 1),
                        p11 = texel(ix + 1, iy + 1);
    std::uint32_t s = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t top = ((p00 >> shift) & 0xFFu) * (256 - wu) + ((p10 >> shift) & 0xFFu) * wu;
        const std::uint32_t bottom = ((p01 >> shift) & 0xFFu) * (256 - wu) + ((p11 >> shift) & 0xFFu) * wu;
        s |= std::min<std::uint32_t>((top * (256 - wv) + bottom * wv + 32768) >> 16, 255) << shift;
    }
    return s;
}

}  // namespace host::display
