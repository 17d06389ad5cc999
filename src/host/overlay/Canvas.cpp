/*
 * Software rasteriser over a caller-owned buffer of 32-bit pixels with a row stride, compositing
 * rectangles, ellipses, glyph coverage masks and transformed bitmaps with source-over in
 * premultiplied form. Each drawing call first finds the pixel box its shape covers, cut to the
 * clip box, and reports it through markDrawn before visiting each pixel in it. Shapes under a
 * general matrix are sampled at pixel centres mapped back through the inverse matrix. A signed
 * distance to the edge gives their antialiasing, while axis-aligned rectangle fills take an exact
 * area-coverage path.
 */
#include "host/overlay/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/display/BitmapData.h"

namespace host::overlay {

namespace {

inline std::uint32_t channel(std::uint32_t v, int shift) noexcept {
    return (v >> shift) & 0xFFu;
}

// Maps alpha 0..1 to 0..255 with rounding; NaN and values at or below 0 give 0, and 0.5 gives 128.
inline std::uint32_t alphaByte(double a) noexcept {
    if (!(a > 0.0)) return 0;
    if (a >= 1.0) return 255;
    return static_cast<std::uint32_t>(std::lround(a * 255.0));
}

inline double clamp01(double v) noexcept {
    return v <= 0.0 ? 0.0 : (v >= 1.0 ? 1.0 : v);
}

// Overlap of pixel [i, i + 1) with [a, b).
inline double overlap(int i, double a, double b) noexcept {
    // Example: pixel 3 against [2.5, 3.25) overlaps 0.25. A span covering the whole pixel gives 1,
    // and a disjoint one clamps to 0.
    return clamp01(std::min(static_cast<double>(i + 1), b) - std::max(static_cast<double>(i), a));
}

}  // namespace

void Canvas::Box::unite(const Box& o) noexcept {
    // An empty box adds nothing, and an empty receiver takes the other box whole, so the union
    // never stretches toward an empty box's coordinates.
    if (o.empty()) return;
    if (empty()) {
        *this = o;
        return;
    }
    x0 = std::min(x0, o.x0);
    y0 = std::min(y0, o.y0);
    x1 = std::max(x1, o.x1);
    y1 = std::max(y1, o.y1);
}

Canvas::Box Canvas::Box::intersect(const Box& o) const noexcept {
    Box r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    // Disjoint boxes become Box{} instead of keeping inverted coordinates.
    if (r.empty()) return Box{};
    return r;
}

Canvas::Canvas(std::uint32_t* pixels, int width, int height, int stridePixels)
    : pixels_(pixels), width_(width), height_(height), stride_(stridePixels), clip_{0, 0, width, height} {}

void Canvas::setClip(const Box& box) noexcept {
    // Every assignment of clip_ keeps it inside the canvas, so the drawing loops bounded by it
    // stay within the buffer.
    clip_ = box.intersect(Box{0, 0, width_, height_});
}

void Canvas::resetClip() noexcept {
    clip_ = Box{0, 0, width_, height_};
}

void Canvas::clear(const Box& box) noexcept {
    // Clearing ignores the clip but not the canvas bounds. Rows advance by the stride, so padding
    // between rows is left untouched.
    const Box b = box.intersect(Box{0, 0, width_, height_});
    if (b.empty()) return;
    for (int y = b.y0; y < b.y1; ++y) {
        std::memset(pixels_ + static_cast<std::ptrdiff_t>(y) * stride_ + b.x0, 0,
                    static_cast<std::size_t>(b.x1 - b.x0) * sizeof(std::uint32_t));
    }
}

std::uint32_t Canvas::premultiplied(std::uint32_t rgb, std::uint32_t a) noexcept {
    // Each channel is scaled with rounding: red 255 at alpha 128 gives (255*128+127)/255 = 128.
    const std::uint32_t r = (channel(rgb, 16) * a + 127) / 255;
    const std::uint32_t g = (channel(rgb, 8) * a + 127) / 255;
    const std::uint32_t b = (channel(rgb, 0) * a + 127) / 255;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

std::uint32_t Canvas::over(std::uint32_t s, std::uint32_t d) noexcept { return display::BitmapData::over(s, d); }

Canvas::Box Canvas::coverBox(const geom::Matrix& m, double x, double y, double w, double h,
                             double grow) const noexcept {
    const geom::Point corners[4] = {m.transformPoint({x, y}), m.transformPoint({x + w, y}),
                                    m.transformPoint({x, y + h}), m.transformPoint({x + w, y + h})};
    // Takes the bounds of all four transformed corners, since a rotated rectangle's extremes can
    // be any corner.
    double minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const auto& c : corners) {
        minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
    }
    minX -= grow, minY -= grow, maxX += grow, maxY += grow;
    // NaN or infinite bounds give an empty box, so nothing is drawn.
    if (!(std::isfinite(minX) && std::isfinite(minY) && std::isfinite(maxX) && std::isfinite(maxY))) return Box{};
    // Far outside the canvas: clamp before converting to int.
    const double lo = -1.0, hiX = width_ + 1.0, hiY = height_ + 1.0;
    // Clamping to one pixel beyond each edge keeps the int casts in range; the intersect with the
    // clip trims that margin.
    Box b{static_cast<int>(std::floor(std::clamp(minX, lo, hiX))), static_cast<int>(std::floor(std::clamp(minY, lo, hiY))),
          static_cast<int>(std::ceil(std::clamp(maxX, lo, hiX))), static_cast<int>(std::ceil(std::clamp(maxY, lo, hiY)))};
    return b.intersect(clip_);
}

void Canvas::fillAxisAlignedRect(double x0, double y0, double x1, double y1, std::uint32_t rgb, double alpha) {
    // A rectangle with negative width or height, for instance from a negative scale, fills the
    // same area once swapped.
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    const Box box = coverBox(geom::Matrix(), x0, y0, x1 - x0, y1 - y0, 0.0);
    if (box.empty()) return;
    markDrawn(box);
    const std::uint32_t full = premultiplied(rgb, alphaByte(alpha));
    for (int y = box.y0; y < box.y1; ++y) {
        const double cy = overlap(y, y0, y1);
        std::uint32_t* row = pixels_ + static_cast<std::ptrdiff_t>(y) * stride_;
        for (int x = box.x0; x < box.x1; ++x) {
            const double c = cy * overlap(x, x0, x1);
            // A fully covered pixel reuses the precomputed colour. A partial one scales alpha by
            // the covered area, so a half-covered pixel at alpha 1 gets 128, and it is skipped
            // when the result rounds to 0.
            if (c >= 1.0) {
                row[x] = over(full, row[x]);
            } else {
                const std::uint32_t a = alphaByte(c * alpha);
                if (a) row[x] = over(premultiplied(rgb, a), row[x]);
            }
        }
    }
}

void Canvas::fillRect(const geom::Matrix& m, double x, double y, double w, double h, std::uint32_t rgb,
                      double alpha) {
    // Without rotation or skew the matrix only scales and translates, so the mapped corners form
    // an axis-aligned rectangle for the exact path.
    if (m.b == 0.0 && m.c == 0.0) {
        fillAxisAlignedRect(m.a * x + m.tx, m.d * y + m.ty, m.a * (x + w) + m.tx, m.d * (y + h) + m.ty, rgb, alpha);
        return;
    }
    shape(ShapeKind::Rectangle, m, x, y, w, h, false, 0.0, rgb, alpha);
}

void Canvas::strokeRect(const geom::Matrix& m, double x, double y, double w, double h, double thickness,
                        std::uint32_t rgb, double alpha) {
    shape(ShapeKind::Rectangle, m, x, y, w, h, true, thickness, rgb, alpha);
}

void Canvas::fillEllipse(const geom::Matrix& m, double x, double y, double w, double h, std::uint32_t rgb,
                         double alpha) {
    shape(ShapeKind::Ellipse, m, x, y, w, h, false, 0.0, rgb, alpha);
}

void Canvas::strokeEllipse(const geom::Matrix& m, double x, double y, double w, double h, double thickness,
                           std::uint32_t rgb, double alpha) {
    shape(ShapeKind::Ellipse, m, x, y, w, h, true, thickness, rgb, alpha);
}

void Canvas::shape(ShapeKind kind, const geom::Matrix& m, double x, double y, double w, double h, bool stroke,
                   double thickness, std::uint32_t rgb, double alpha) {
    const double det = m.a * m.d - m.b * m.c;
    // A singular or non-finite matrix cannot be inverted for the per-pixel mapping; zero, negative
    // or NaN alpha draws nothing.
    if (det == 0.0 || !std::isfinite(det) || !(alpha > 0.0)) return;
    geom::Matrix inv = m;
    inv.invert();
    // The square root of the area scale converts local distances to pixels: a uniform 2x scale has
    // det 4 and scale 2.
    const double scale = std::sqrt(std::fabs(det));  // local units to pixels
    const double strokePixels = thickness * scale;
    // Half the stroke width in pixels, at least half a pixel: thickness 3 at scale 2 gives 3.
    const double halfDevice = std::max(strokePixels, 1.0) * 0.5;
    // A line thinner than a pixel is drawn one pixel wide and fainter; thickness 0 is a hairline.
    const double strokeFactor = thickness == 0.0 ? 1.0 : std::min(strokePixels, 1.0);
    // One extra pixel holds the antialiasing ramp that reaches past the edge.
    const Box box = coverBox(m, x, y, w, h, (stroke ? halfDevice : 0.0) + 1.0);
    if (box.empty()) return;
    markDrawn(box);
    const double rx = w * 0.5, ry = h * 0.5, cx = x + rx, cy = y + ry;
    // A flat ellipse has no area to fill, but its stroke still draws as a line.
    if (kind == ShapeKind::Ellipse && (rx <= 0.0 || ry <= 0.0) && !stroke) return;

    for (int py = box.y0; py < box.y1; ++py) {
        std::uint32_t* row = pixels_ + static_cast<std::ptrdiff_t>(py) * stride_;
        for (int px = box.x0; px < box.x1; ++px) {
            const double sx = px + 0.5, sy = py + 0.5;
            // The pixel centre is mapped back into local coordinates through the inverse matrix.
            const double lx = inv.a * sx + inv.c * sy + inv.tx;
            const double ly = inv.b * sx + inv.d * sy + inv.ty;
            // Signed distance to the edge in local units, positive inside.
            double d;
            if (kind == ShapeKind::Rectangle) {
                const double dx = std::min(lx - x, x + w - lx);
                const double dy = std::min(ly - y, y + h - ly);
                // Inside, the distance is to the nearest side; outside, it is the Euclidean
                // distance to the rectangle, so 3 and 4 units past a corner give -5.
                if (dx >= 0.0 && dy >= 0.0) {
                    d = std::min(dx, dy);
                } else {
                    const double ox = std::max(-dx, 0.0), oy = std::max(-dy, 0.0);
                    d = -std::sqrt(ox * ox + oy * oy);
                }
            } else if (rx <= 0.0 || ry <= 0.0) {
                // A degenerate ellipse is a line segment: distance to it.
                const double ox = std::max(std::fabs(lx - cx) - rx, 0.0), oy = std::max(std::fabs(ly - cy) - ry, 0.0);
                d = -std::sqrt(ox * ox + oy * oy);
            } else {
                // The normalised radius len is 1 on the ellipse. Dividing the offset 1 - len by
                // the gradient's length approximates the distance in local units.
                const double qx = (lx - cx) / rx, qy = (ly - cy) / ry;
                const double len = std::sqrt(qx * qx + qy * qy);
                if (len == 0.0) {
                    // At the centre the gradient vanishes, so the smaller radius stands in as the
                    // distance.
                    d = std::min(rx, ry);
                } else {
                    const double grad = std::sqrt((qx / rx) * (qx / rx) + (qy / ry) * (qy / ry)) / len;
                    d = (1.0 - len) / grad;
                }
            }
            const double dd = d * scale;
            double coverage;
            if (stroke) {
                // Coverage is full within the half stroke width and ramps to 0 over one pixel:
                // halfDevice 1.5 at 1.5 pixels from the edge gives 0.5.
                coverage = clamp01(halfDevice - std::fabs(dd) + 0.5) * strokeFactor;
            } else {
                // Coverage is 0.5 exactly on the edge, 1 half a pixel inside and 0 half a pixel
                // outside.
                coverage = clamp01(dd + 0.5);
            }
            const std::uint32_t a = alphaByte(coverage * alpha);
            if (a) row[px] = over(premultiplied(rgb, a), row[px]);
        }
    }
}

void Canvas::drawGlyph(const text::Font::Glyph& glyph, int x, int y, std::uint32_t rgb, double alpha) {
    // Glyphs sit at whole-pixel positions, so clipping their box is all the placement needed.
    const Box box = Box{x, y, x + glyph.width, y + glyph.height}.intersect(clip_);
    if (box.empty()) return;
    const std::uint32_t alpha255 = alphaByte(alpha);
    if (!alpha255) return;
    markDrawn(box);
    for (int py = box.y0; py < box.y1; ++py) {
        // The row pointer is offset by -x so that cov[px] reads glyph column px - x of glyph row
        // py - y.
        const std::uint8_t* cov = glyph.coverage.data() + static_cast<std::ptrdiff_t>(py - y) * glyph.width - x;
        std::uint32_t* row = pixels_ + static_cast<std::ptrdiff_t>(py) * stride_;
        for (int px = box.x0; px < box.x1; ++px) {
            const std::uint32_t c = cov[px];
            if (!c) continue;
            // Coverage 255 at alpha 0.5 (128) gives (255*128+127)/255 = 128.
            const std::uint32_t a = (c * alpha255 + 127) / 255;
            row[px] = over(premultiplied(rgb, a), row[px]);
        }
    }
}

void Canvas::drawBitmap(const display::BitmapData& bitmap, const geom::Matrix& m, double alpha, bool smoothing) {
    if (bitmap.isDisposed() || !(alpha > 0.0)) return;
    const double det = m.a * m.d - m.b * m.c;
    if (det == 0.0 || !std::isfinite(det)) return;
    geom::Matrix inv = m;
    inv.invert();
    const int sw = bitmap.width(), sh = bitmap.height();
    const Box box = coverBox(m, 0.0, 0.0, sw, sh, 0.0);
    if (box.empty()) return;
    markDrawn(box);
    const std::uint32_t* src = bitmap.premultipliedPixels();
    // Alpha on a 0..256 scale makes 256 an exact identity and lets the per-channel scaling below
    // use a shift.
    const std::uint32_t alpha256 = alpha >= 1.0 ? 256u : static_cast<std::uint32_t>(std::lround(alpha * 256.0));
    for (int py = box.y0; py < box.y1; ++py) {
        std::uint32_t* row = pixels_ + static_cast<std::ptrdiff_t>(py) * stride_;
        for (int px = box.x0; px < box.x1; ++px) {
            const double cx = px + 0.5, cy = py + 0.5;
            const double u = inv.a * cx + inv.c * cy + inv.tx;
            const double v = inv.b * cx + inv.d * cy + inv.ty;
            // Only pixels whose centre maps inside the bitmap are drawn, so the bitmap's edges get
            // no antialiasing.
            if (!(u >= 0.0 && v >= 0.0 && u < sw && v < sh)) continue;
            std::uint32_t s = display::BitmapData::sample(src, sw, sh, u, v, smoothing);
            if (alpha256 != 256) {
                std::uint32_t t = 0;
                // All four channels, alpha included, are scaled alike, which keeps the colour
                // premultiplied: at 128, the value 200 becomes (200*128+128)>>8 = 100.
                for (int shift = 0; shift < 32; shift += 8) t |= ((channel(s, shift) * alpha256 + 128) >> 8) << shift;
                s = t;
            }
            row[px] = over(s, row[px]);
        }
    }
}

}  // namespace host::overlay
