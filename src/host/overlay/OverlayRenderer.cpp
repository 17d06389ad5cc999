/*
 * Walks the display list and turns each object into Canvas calls. render applies an object's
 * visibility, alpha, position, scale and mask, then renderContents picks what to draw from the
 * object's dynamic type and recurses into children through render. Masks work only through the
 * canvas clip box, which is saved and restored around each use. renderStage, drawToBitmapData and
 * composeOver differ only in the starting matrix and the target buffer. The last two also force
 * the alpha byte of opaque bitmaps over the drawn box.
 */
#include "host/overlay/OverlayRenderer.h"

#include <algorithm>
#include <cmath>

#include "host/display/Bitmap.h"
#include "host/display/BitmapData.h"
#include "host/display/DisplayObjectContainer.h"
#include "host/display/Shape.h"
#include "host/display/Sprite.h"
#include "host/display/Stage.h"
#include "host/overlay/Canvas.h"
#include "host/text/Font.h"
#include "host/text/TextField.h"

namespace host::overlay {

namespace {

// Each command's fill is drawn before its stroke, so the outline lies on top. The command's own
// alpha multiplies the alpha inherited from the tree.
void drawGraphics(const display::Graphics& g, Canvas& canvas, const geom::Matrix& m, double alpha) {
    using Kind = display::Graphics::Kind;
    for (const auto& c : g.commands()) {
        if (c.filled) {
            if (c.kind == Kind::Rectangle) {
                canvas.fillRect(m, c.x, c.y, c.width, c.height, c.fillColor, c.fillAlpha * alpha);
            } else {
                canvas.fillEllipse(m, c.x, c.y, c.width, c.height, c.fillColor, c.fillAlpha * alpha);
            }
        }
        if (c.stroked) {
            if (c.kind == Kind::Rectangle) {
                canvas.strokeRect(m, c.x, c.y, c.width, c.height, c.thickness, c.lineColor, c.lineAlpha * alpha);
            } else {
                canvas.strokeEllipse(m, c.x, c.y, c.width, c.height, c.thickness, c.lineColor, c.lineAlpha * alpha);
            }
        }
    }
}

void drawText(const text::TextField& field, Canvas& canvas, const geom::Matrix& m, double alpha) {
    const double w = field.width(), h = field.height();
    if (field.background()) canvas.fillRect(m, 0.0, 0.0, w, h, field.backgroundColor(), alpha);
    if (!field.glyphs().empty()) {
        // The text stays inside the box.
        const Canvas::Box saved = canvas.clip();
        // The field's box is found from two transformed corners, floored and ceiled so partly
        // covered pixels stay inside. Intersecting with the saved clip keeps an enclosing mask
        // clip from being widened.
        const geom::Point a = m.transformPoint({0.0, 0.0}), b = m.transformPoint({w, h});
        Canvas::Box box{static_cast<int>(std::floor(std::min(a.x, b.x))), static_cast<int>(std::floor(std::min(a.y, b.y))),
                        static_cast<int>(std::ceil(std::max(a.x, b.x))), static_cast<int>(std::ceil(std::max(a.y, b.y)))};
        canvas.setClip(box.intersect(saved));
        const auto& style = field.style();
        // The square root of the absolute determinant is the mean scale of the two axes. For
        // example, scaleX 2 and scaleY 0.5 give 1, so the font is rasterised at its style size in
        // pixels.
        const double scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
        text::Font& font = text::Font::get(style.bold, style.italic, style.size * scale);
        for (const auto& g : field.glyphs()) {
            const text::Font::Glyph& glyph = font.glyph(g.codePoint);
            if (glyph.coverage.empty()) continue;
            // Only a, d, tx and ty are used, so rotation or skew is not applied to glyphs. The pen
            // position is rounded to a whole pixel, then offset by the glyph's left and top
            // bearings.
            const double px = m.a * g.x + m.tx;
            const double py = m.d * g.baseline + m.ty;
            canvas.drawGlyph(glyph, static_cast<int>(std::lround(px)) + glyph.left,
                             static_cast<int>(std::lround(py)) - glyph.top, style.color, alpha);
        }
        if (style.underline) {
            for (const auto& line : field.lines()) {
                if (line.width <= 0.0) continue;
                // The underline is one local unit high, placed one unit below the rounded baseline
                // of each non-empty line.
                canvas.fillRect(m, line.x, std::round(line.baseline) + 1.0, line.width, 1.0, style.color, alpha);
            }
        }
        canvas.setClip(saved);
    }
    // Insetting by 0.5 keeps a 1-unit stroke, centred on its path, inside the w x h box.
    if (field.border()) canvas.strokeRect(m, 0.5, 0.5, w - 1.0, h - 1.0, 1.0, field.borderColor(), alpha);
}

}  // namespace

void OverlayRenderer::render(const display::DisplayObject& object, Canvas& canvas, const geom::Matrix& parent,
                             double parentAlpha) {
    // An object in use as a mask only clips the object it masks.
    if (!object.visible() || object.maskedObject()) return;
    const double alpha = parentAlpha * object.alpha();
    // Written as !(alpha > 0) so that a NaN alpha is skipped too.
    if (!(alpha > 0.0)) return;
    // The object's own matrix holds only its scale and position, combined with `parent` through
    // concat.
    geom::Matrix m(object.scaleX(), 0.0, 0.0, object.scaleY(), object.x(), object.y());
    m.concat(parent);
    const lang::Ref<display::DisplayObject>& mask = object.mask();
    if (!mask) {
        renderContents(object, canvas, m, alpha);
        return;
    }
    // The mask's bounds on the canvas: from the top of the mask's list into the object's parent
    // space, then as the parent is drawn.
    geom::Matrix toCanvas;
    // The inverse of the parent's concatenated matrix takes the mask's bounds out of the list's
    // top coordinates into the parent's space. Concatenating `parent` then maps them to canvas
    // pixels. Without a parent, the bounds are used as they are.
    if (object.parent()) {
        toCanvas = object.parent()->concatenatedMatrix();
        toCanvas.invert();
    }
    toCanvas.concat(parent);
    const geom::Rectangle r = mask->getBounds(nullptr);
    if (r.isEmpty()) return;
    const geom::Point a = toCanvas.transformPoint(geom::Point(r.x, r.y));
    const geom::Point b = toCanvas.transformPoint(geom::Point(r.x + r.width, r.y + r.height));
    // The canvas box is rounded to whole pixels, for example 10.4 to 10 and 20.6 to 21.
    const double x0 = std::round(std::min(a.x, b.x)), y0 = std::round(std::min(a.y, b.y));
    const double x1 = std::round(std::max(a.x, b.x)), y1 = std::round(std::max(a.y, b.y));
    // If any edge is not finite, nothing of the object is drawn.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
    // The value is clamped to [-1, 1e6] before the int cast so the conversion cannot overflow. For
    // example, -5e9 becomes -1, which is still outside the canvas.
    auto toInt = [](double v) { return static_cast<int>(std::fmax(-1.0, std::fmin(v, 1e6))); };
    const Canvas::Box saved = canvas.clip();
    canvas.setClip(Canvas::Box{toInt(x0), toInt(y0), toInt(x1), toInt(y1)}.intersect(saved));
    if (!canvas.clip().empty()) renderContents(object, canvas, m, alpha);
    canvas.setClip(saved);
}

// A TextField, Bitmap or Shape draws its own content and stops. A Sprite draws its graphics and
// then falls through to the container branch, so its children lie over its graphics.
void OverlayRenderer::renderContents(const display::DisplayObject& object, Canvas& canvas, const geom::Matrix& m,
                                     double alpha) {
    if (const auto* field = dynamic_cast<const text::TextField*>(&object)) {
        drawText(*field, canvas, m, alpha);
        return;
    }
    if (const auto* bitmap = dynamic_cast<const display::Bitmap*>(&object)) {
        const auto& data = bitmap->bitmapData();
        if (!data || data->isDisposed()) return;
        geom::Matrix placed = m;
        const bool unscaled = m.a == 1.0 && m.d == 1.0 && m.b == 0.0 && m.c == 0.0;
        // "always" rounds the translation whatever the scale, while "auto" rounds only when the
        // matrix is a pure translation. For example, tx 10.6 becomes 11, so bitmap pixels fall on
        // canvas pixels.
        if (bitmap->pixelSnapping() == "always" || (bitmap->pixelSnapping() == "auto" && unscaled)) {
            placed.tx = std::round(placed.tx);
            placed.ty = std::round(placed.ty);
        }
        canvas.drawBitmap(*data, placed, alpha, bitmap->smoothing());
        return;
    }
    if (const auto* shape = dynamic_cast<const display::Shape*>(&object)) {
        drawGraphics(shape->graphics(), canvas, m, alpha);
        return;
    }
    if (const auto* sprite = dynamic_cast<const display::Sprite*>(&object)) {
        drawGraphics(sprite->graphics(), canvas, m, alpha);
    }
    if (const auto* container = dynamic_cast<const display::DisplayObjectContainer*>(&object)) {
        const std::int32_t n = container->numChildren();
        // Children are drawn in index order, so later ones cover earlier ones. Each takes this
        // object's matrix and alpha as its parent's.
        for (std::int32_t i = 0; i < n; ++i) render(*container->getChildAt(i), canvas, m, alpha);
    }
}

void OverlayRenderer::renderStage(const display::Stage& stage, Canvas& canvas, double scale) {
    // A uniform scale with no offset; each stage child starts from alpha 1.
    const geom::Matrix m(scale, 0.0, 0.0, scale, 0.0, 0.0);
    const std::int32_t n = stage.numChildren();
    for (std::int32_t i = 0; i < n; ++i) render(*stage.getChildAt(i), canvas, m, 1.0);
}

void OverlayRenderer::drawToBitmapData(const display::DisplayObject& source, display::BitmapData& target,
                                       const geom::Matrix* matrix, const geom::Rectangle* clipRect) {
    // Rows of the target are taken as exactly width pixels apart.
    Canvas canvas(target.premultipliedPixels(), target.width(), target.height(), target.width());
    if (clipRect) {
        // Both edges are floored. For example, x 2.7 with width 3.5 gives columns [2, 6). An empty
        // clip draws nothing.
        const double x0 = std::floor(clipRect->x), y0 = std::floor(clipRect->y);
        const double x1 = std::floor(clipRect->x + clipRect->width), y1 = std::floor(clipRect->y + clipRect->height);
        auto toInt = [](double v) { return static_cast<int>(std::fmax(-1.0, std::fmin(v, 1e6))); };
        canvas.setClip(Canvas::Box{toInt(x0), toInt(y0), toInt(x1), toInt(y1)});
        if (canvas.clip().empty()) return;
    }
    // renderContents is called rather than render, so the source's own position, scale, alpha and
    // visibility are not applied, though its children's are.
    renderContents(source, canvas, matrix ? *matrix : geom::Matrix(), 1.0);
    // Only the drawn box is touched. Pixels outside it keep whatever alpha they had.
    if (!target.transparent()) {
        // An opaque bitmap keeps alpha 0xFF (compositing over opaque pixels keeps it anyway).
        const Canvas::Box& d = canvas.drawn();
        for (int y = d.y0; y < d.y1; ++y) {
            std::uint32_t* row = target.premultipliedPixels() + static_cast<std::ptrdiff_t>(y) * target.width();
            for (int x = d.x0; x < d.x1; ++x) row[x] |= 0xFF000000u;
        }
    }
}

void OverlayRenderer::composeOver(const display::Stage& stage, display::BitmapData& frame, double scale) {
    // An empty stage leaves the frame untouched.
    if (stage.numChildren() == 0) return;
    Canvas canvas(frame.premultipliedPixels(), frame.width(), frame.height(), frame.width());
    renderStage(stage, canvas, scale);
    if (!frame.transparent()) {
        const Canvas::Box& d = canvas.drawn();
        for (int y = d.y0; y < d.y1; ++y) {
            std::uint32_t* row = frame.premultipliedPixels() + static_cast<std::ptrdiff_t>(y) * frame.width();
            for (int x = d.x0; x < d.x1; ++x) row[x] |= 0xFF000000u;
        }
    }
}

}  // namespace host::overlay
