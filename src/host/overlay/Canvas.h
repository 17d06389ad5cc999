#pragma once
// The CPU rasteriser of the native overlay: anti-aliased drawing onto a buffer of premultiplied
// 0xAARRGGBB pixels (memory order B, G, R, A, top row first, like BitmapData and the GPU
// device), composited "over" what is there.
//
// Shapes are given in local coordinates with a transformation (geom::Matrix) to pixels; edges
// are anti-aliased from their distance to the pixel centre. Everything is clipped to the clip
// box, and the canvas keeps the box of all pixels written since resetDrawn(), so that a caller
// can clear and upload only that part. Nothing here allocates.

#include <cstdint>

#include "host/geom/Matrix.h"
#include "host/text/Font.h"

namespace host::display {
class BitmapData;
}

namespace host::overlay {

class Canvas {
public:
    // An integer pixel box [x0, x1) x [y0, y1).
    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const noexcept { return x1 <= x0 || y1 <= y0; }
        void unite(const Box& o) noexcept;
        Box intersect(const Box& o) const noexcept;
    };

    Canvas(std::uint32_t* pixels, int width, int height, int stridePixels);

    int width() const noexcept { return width_; }
    int height() const noexcept { return height_; }
    std::uint32_t* pixels() const noexcept { return pixels_; }
    int stride() const noexcept { return stride_; }

    const Box& clip() const noexcept { return clip_; }
    // Limited to the canvas.
    void setClip(const Box& box) noexcept;
    void resetClip() noexcept;

    const Box& drawn() const noexcept { return drawn_; }
    void resetDrawn() noexcept { drawn_ = Box{}; }

    // Sets the pixels of `box` (clipped to the canvas) to transparent.
    void clear(const Box& box) noexcept;

    // `rgb` is 0xRRGGBB; `alpha` 0..1 multiplies coverage.
    void fillRect(const geom::Matrix& m, double x, double y, double w, double h, std::uint32_t rgb, double alpha);
    void strokeRect(const geom::Matrix& m, double x, double y, double w, double h, double thickness,
                    std::uint32_t rgb, double alpha);
    // The ellipse inscribed in the box (x, y, w, h).
    void fillEllipse(const geom::Matrix& m, double x, double y, double w, double h, std::uint32_t rgb, double alpha);
    void strokeEllipse(const geom::Matrix& m, double x, double y, double w, double h, double thickness,
                       std::uint32_t rgb, double alpha);
    // A glyph's coverage with its top-left pixel at (x, y).
    void drawGlyph(const text::Font::Glyph& glyph, int x, int y, std::uint32_t rgb, double alpha);
    // A bitmap's pixels placed by `m` (bitmap pixel (0, 0)-(w, h) in local units). Each pixel
    // whose centre maps into the bitmap takes it: the nearest pixel, or with `smoothing` the
    // bilinear mix (edges clamped).
    void drawBitmap(const display::BitmapData& bitmap, const geom::Matrix& m, double alpha, bool smoothing);

    // Premultiplied source over destination (exposed for tests and the renderer).
    static std::uint32_t over(std::uint32_t source, std::uint32_t destination) noexcept;
    // rgb with an 8-bit alpha, premultiplied.
    static std::uint32_t premultiplied(std::uint32_t rgb, std::uint32_t alpha8) noexcept;

private:
    enum class ShapeKind { Rectangle, Ellipse };
    void shape(ShapeKind kind, const geom::Matrix& m, double x, double y, double w, double h, bool stroke,
               double thickness, std::uint32_t rgb, double alpha);
    void fillAxisAlignedRect(double x0, double y0, double x1, double y1, std::uint32_t rgb, double alpha);
    // The pixel box covering the transformed local box, grown by `grow` pixels, clipped.
    Box coverBox(const geom::Matrix& m, double x, double y, double w, double h, double grow) const noexcept;
    void blend(int x, int y, std::uint32_t rgb, std::uint32_t alpha8) noexcept {
        std::uint32_t& d = pixels_[static_cast<std::ptrdiff_t>(y) * stride_ + x];
        d = over(premultiplied(rgb, alpha8), d);
    }
    void markDrawn(const Box& b) noexcept { drawn_.unite(b); }

    std::uint32_t* pixels_;
    int width_;
    int height_;
    int stride_;
    Box clip_;
    Box drawn_;
};

}  // namespace host::overlay
