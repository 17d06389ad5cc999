/*
 * Keeps the pixels premultiplied in one row-major vector of width x height entries. Every public
 * operation first calls checkValid, then clips its rectangle to whole pixels through
 * clip/truncEdge. Colours are premultiplied on the way in and divided back on the way out.
 * copyPixels and draw composite stored values with over and sample, and dispose releases the
 * vector for good.
 */
#include "host/display/BitmapData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/overlay/OverlayRenderer.h"
#include "host/utils/ByteArray.h"
#include "lang/Error.h"

namespace host::display {

namespace {

// Error id and message shared by the size check and the disposed check.
constexpr int kInvalidBitmapDataId = 2015;
const char* const kInvalidBitmapData = "Error #2015: Invalid BitmapData.";

// One 8-bit channel of a packed pixel; shift 0 is blue, 8 green, 16 red, 24 alpha.
inline std::uint32_t channel(std::uint32_t v, int shift) {
    return (v >> shift) & 0xFF;
}

// NaN is the only value for which v == v is false, so it becomes 0. Clamping to ±1e9 keeps the
// int32 cast defined for infinities and huge values. Otherwise it truncates toward zero: 2.7 gives
// 2 and -0.5 gives 0.
std::int32_t truncEdge(double v) {
    if (!(v == v)) return 0;
    if (v > 1e9) return 1000000000;
    if (v < -1e9) return -1000000000;
    return static_cast<std::int32_t>(v);
}

}  // namespace

BitmapData::BitmapData(std::int32_t width, std::int32_t height, bool transparent, std::uint32_t fillColor)
    : width_(width), height_(height), transparent_(transparent) {
    // The size is checked before any allocation; the largest bitmap, 8191 x 8191, needs about 67
    // million entries, which fits size_t.
    if (width < 1 || height < 1 || width > MAX_SIZE || height > MAX_SIZE) {
        throw lang::ArgumentError(kInvalidBitmapData, kInvalidBitmapDataId);
    }
    // An opaque bitmap forces alpha, so fill 0x00FF0000 is stored as 0xFFFF0000.
    if (!transparent_) fillColor |= 0xFF000000u;
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), premultiply(fillColor));
}

void BitmapData::checkValid() const {
    if (disposed_) throw lang::ArgumentError(kInvalidBitmapData, kInvalidBitmapDataId);
}

std::int32_t BitmapData::width() const {
    checkValid();
    return width_;
}

std::int32_t BitmapData::height() const {
    checkValid();
    return height_;
}

geom::Rectangle BitmapData::rect() const {
    checkValid();
    return geom::Rectangle(0, 0, width_, height_);
}

// Rounded channel * alpha / 255. Example: 0x80FF0000 has a = 128, red (255*128+127)/255 = 128,
// giving 0x80800000. Alpha 0 maps every colour to 0, so fully transparent colours are not kept
// apart.
std::uint32_t BitmapData::premultiply(std::uint32_t argb) noexcept {
    const std::uint32_t a = argb >> 24;
    if (a == 255) return argb;
    if (a == 0) return 0;
    std::uint32_t out = a << 24;
    for (int shift = 0; shift < 24; shift += 8) out |= ((channel(argb, shift) * a + 127) / 255) << shift;
    return out;
}

// Rounded channel * 255 / alpha. Example: 0x80800000 gives red (128*255+64)/128 = 255, so
// 0x80FF0000 comes back. The min clamps channels larger than alpha, which can arrive through
// premultipliedPixels().
std::uint32_t BitmapData::unpremultiply(std::uint32_t p) noexcept {
    const std::uint32_t a = p >> 24;
    if (a == 255) return p;
    if (a == 0) return 0;
    std::uint32_t out = a << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        std::uint32_t c = (channel(p, shift) * 255 + a / 2) / a;
        out |= std::min<std::uint32_t>(c, 255) << shift;
    }
    return out;
}

std::uint32_t BitmapData::getPixel32(std::int32_t x, std::int32_t y) const {
    checkValid();
    // Coordinates are checked against the stored size, so negative and too-large values return 0
    // instead of indexing.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return unpremultiply(pixels_[static_cast<std::size_t>(y) * width_ + x]);
}

void BitmapData::setPixel32(std::int32_t x, std::int32_t y, std::uint32_t argb) {
    checkValid();
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // Same rule as the constructor: opaque bitmaps cannot hold partial alpha.
    if (!transparent_) argb |= 0xFF000000u;
    pixels_[static_cast<std::size_t>(y) * width_ + x] = premultiply(argb);
}

bool BitmapData::clip(const geom::Rectangle& r, std::int32_t& x0, std::int32_t& y0, std::int32_t& x1,
                      std::int32_t& y1) const {
    // Left and top are truncated, and right and bottom are truncated from x + width, then all are
    // bounded to the bitmap. Example: rect (1.5, 0, 2.7, 3) on 4x4 gives x 1..4 (trunc 4.2) and y
    // 0..3. A negative width leaves x1 <= x0 and returns false.
    x0 = std::max(0, truncEdge(r.x));
    y0 = std::max(0, truncEdge(r.y));
    x1 = std::min(width_, truncEdge(r.x + r.width));
    y1 = std::min(height_, truncEdge(r.y + r.height));
    return x0 < x1 && y0 < y1;
}

void BitmapData::fillRect(const geom::Rectangle& rect, std::uint32_t argb) {
    checkValid();
    std::int32_t x0, y0, x1, y1;
    if (!clip(rect, x0, y0, x1, y1)) return;
    if (!transparent_) argb |= 0xFF000000u;
    // Premultiplied once; every row then takes the same stored value.
    const std::uint32_t p = premultiply(argb);
    for (std::int32_t y = y0; y < y1; ++y) {
        std::uint32_t* row = &pixels_[static_cast<std::size_t>(y) * width_];
        std::fill(row + x0, row + x1, p);
    }
}

void BitmapData::copyPixels(const BitmapData& source, const geom::Rectangle& sourceRect, const geom::Point& destPoint,
                            bool mergeAlpha) {
    checkValid();
    source.checkValid();
    std::int32_t sx0, sy0, sx1, sy1;
    if (!source.clip(sourceRect, sx0, sy0, sx1, sy1)) return;
    // Where the clipped source area lands.
    std::int32_t dx0 = truncEdge(destPoint.x) + (sx0 - truncEdge(sourceRect.x));
    std::int32_t dy0 = truncEdge(destPoint.y) + (sy0 - truncEdge(sourceRect.y));
    // A destination start left of or above the bitmap skips as many source columns or rows
    // instead.
    if (dx0 < 0) sx0 -= dx0, dx0 = 0;
    if (dy0 < 0) sy0 -= dy0, dy0 = 0;
    // The width and height are also bounded by the room to the destination's right and bottom
    // edges.
    const std::int32_t w = std::min(sx1 - sx0, width_ - dx0);
    const std::int32_t h = std::min(sy1 - sy0, height_ - dy0);
    if (w <= 0 || h <= 0) return;
    // A copy of the source rows first when both areas are in this bitmap.
    std::vector<std::uint32_t> temp;
    const std::uint32_t* src = source.pixels_.data();
    std::int32_t srcStride = source.width_;
    // When source and destination are one bitmap and overlap, copying row by row would overwrite
    // source pixels before they are read. The rows are therefore copied into temp first, which is
    // then read with its own stride from (0, 0).
    if (&source == this) {
        temp.resize(static_cast<std::size_t>(w) * h);
        for (std::int32_t y = 0; y < h; ++y) {
            std::memcpy(&temp[static_cast<std::size_t>(y) * w], &pixels_[static_cast<std::size_t>(sy0 + y) * width_ + sx0],
                        sizeof(std::uint32_t) * static_cast<std::size_t>(w));
        }
        src = temp.data();
        srcStride = w;
        sx0 = sy0 = 0;
    }
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint32_t* s = src + static_cast<std::size_t>(sy0 + y) * srcStride + sx0;
        std::uint32_t* d = &pixels_[static_cast<std::size_t>(dy0 + y) * width_ + dx0];
        for (std::int32_t x = 0; x < w; ++x) {
            std::uint32_t v = mergeAlpha ? over(s[x], d[x]) : s[x];
            // An opaque destination cannot store partial alpha. A result below 255 keeps its
            // straight colour and is set to full alpha, rather than being darkened by its
            // premultiplication.
            if (!transparent_ && (v >> 24) != 255) v = unpremultiply(v) | 0xFF000000u;
            d[x] = v;
        }
    }
}

void BitmapData::draw(const DisplayObject& source, const geom::Matrix* matrix, const geom::Rectangle* clipRect) {
    // Only this bitmap is checked here; the renderer does the drawing.
    checkValid();
    overlay::OverlayRenderer::drawToBitmapData(source, *this, matrix, clipRect);
}

void BitmapData::draw(const BitmapData& source, const geom::Matrix* matrix, const geom::Rectangle* clipRect,
                      bool smoothing) {
    // Works backwards: each destination pixel maps through the inverse matrix into the source.
    checkValid();
    source.checkValid();
    const geom::Matrix m = matrix ? *matrix : geom::Matrix();
    geom::Matrix inv = m;
    inv.invert();
    const double det = m.a * m.d - m.b * m.c;
    // A singular or non-finite matrix draws nothing; inv is not used in that case.
    if (det == 0.0 || !std::isfinite(det)) return;
    // Destination area: the transformed source bounds, clipped.
    const double sw = source.width_, sh = source.height_;
    const geom::Point corners[4] = {m.transformPoint({0, 0}), m.transformPoint({sw, 0}), m.transformPoint({0, sh}),
                                    m.transformPoint({sw, sh})};
    double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const auto& c : corners) {
        minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
    }
    // The corners' bounding box, widened to whole pixels with one extra column and row.
    geom::Rectangle area(std::floor(minX), std::floor(minY), std::ceil(maxX) - std::floor(minX) + 1,
                         std::ceil(maxY) - std::floor(minY) + 1);
    if (clipRect) area = area.intersection(*clipRect);
    std::int32_t x0, y0, x1, y1;
    if (!clip(area, x0, y0, x1, y1)) return;
    // Drawing a bitmap into itself reads the pixels as they were before.
    std::vector<std::uint32_t> copy;
    const std::uint32_t* src = source.pixels_.data();
    if (&source == this) {
        // The whole pixel vector is copied so reads do not see pixels written earlier in this
        // call.
        copy = pixels_;
        src = copy.data();
    }
    const std::int32_t srcW = source.width_, srcH = source.height_;
    for (std::int32_t y = y0; y < y1; ++y) {
        for (std::int32_t x = x0; x < x1; ++x) {
            // Pixel centres are mapped. With the identity matrix, pixel (2, 3) has centre (2.5,
            // 3.5), and the nearest sample truncates that to texel (2, 3).
            const double cx = x + 0.5, cy = y + 0.5;
            const double u = inv.a * cx + inv.c * cy + inv.tx;
            const double v = inv.b * cx + inv.d * cy + inv.ty;
            // A half-open range inside the source; the negated form also skips NaN coordinates.
            if (!(u >= 0.0 && v >= 0.0 && u < sw && v < sh)) continue;
            const std::uint32_t s = sample(src, srcW, srcH, u, v, smoothing);
            std::uint32_t& d = pixels_[static_cast<std::size_t>(y) * width_ + x];
            // Always composited over; unlike copyPixels there is no replace mode.
            std::uint32_t out = over(s, d);
            if (!transparent_ && (out >> 24) != 255) out = unpremultiply(out) | 0xFF000000u;
            d = out;
        }
    }
}

void BitmapData::setPixels(const geom::Rectangle& rect, utils::ByteArray& input) {
    checkValid();
    std::int32_t x0, y0, x1, y1;
    if (!clip(rect, x0, y0, x1, y1)) return;
    // Values are read only for pixels inside the clipped area, so a rectangle partly outside the
    // bitmap consumes fewer values than its width times its height.
    for (std::int32_t y = y0; y < y1; ++y) {
        for (std::int32_t x = x0; x < x1; ++x) {
            std::uint32_t argb = input.readUnsignedInt();
            if (!transparent_) argb |= 0xFF000000u;
            pixels_[static_cast<std::size_t>(y) * width_ + x] = premultiply(argb);
        }
    }
}

// Swapping with an empty vector releases the memory, which clear() would keep. disposed_ makes
// every later checked call throw #2015.
void BitmapData::dispose() noexcept {
    disposed_ = true;
    std::vector<std::uint32_t>().swap(pixels_);
}

// Throws once disposed, so callers never get the freed vector's data.
const std::uint32_t* BitmapData::premultipliedPixels() const {
    checkValid();
    return pixels_.data();
}

std::uint32_t* BitmapData::premultipliedPixels() {
    checkValid();
    return pixels_.data();
}

}  // namespace host::display
