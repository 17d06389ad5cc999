/*
 * Checks the overlay renderer. OverlayRenderer either composes a Stage's display tree over a frame
 * or draws one object into a BitmapData. Canvas fills shapes with partial-pixel coverage inside a
 * clip box. OverlayLayer keeps a stage's pixels between updates and reports only the box that
 * changed. The tests read pixels back as ARGB or premultiplied values and compare colour, alpha,
 * coverage and symmetry with values worked out from the drawing commands.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "host/display/Bitmap.h"
#include "host/display/BitmapData.h"
#include "host/display/Shape.h"
#include "host/display/Sprite.h"
#include "host/display/Stage.h"
#include "host/overlay/Canvas.h"
#include "host/overlay/OverlayLayer.h"
#include "host/overlay/OverlayRenderer.h"
#include "host/text/TextField.h"
#include "host/text/TextFormat.h"

namespace {

using host::display::Bitmap;
using host::display::BitmapData;
using host::display::Shape;
using host::display::Sprite;
using host::display::Stage;
using host::overlay::Canvas;
using host::overlay::OverlayLayer;
using host::overlay::OverlayRenderer;
using host::text::TextField;
using host::text::TextFormat;

// Alpha is the top byte of a 32-bit ARGB pixel.
std::uint32_t alphaOf(std::uint32_t p) {
    return p >> 24;
}

// The fatal-error box as the engine builds it on a 1024 x 768 stage: white 12 px text, centred
// and word-wrapped in a red box 75 % of the stage wide.
lang::Ref<TextField> errorBox(const std::string& message) {
    auto f = lang::make<TextField>();
    f->setDefaultTextFormat(lang::make<TextFormat>("Verdana", 12.0, 0xFFFFFFu, std::nullopt, std::nullopt,
                                                   std::nullopt, std::nullopt, std::nullopt, "center"));
    f->setWordWrap(true);
    // 75 % of 1024 is 768 px.
    f->setWidth(1024 * 0.75);
    f->setAutoSize("center");
    f->setText(message);
    // Centres the box horizontally: (1024 - 768) / 2 = 128, the x0 the test expects.
    f->setX((1024 - f->width()) * 0.5);
    // Dividing by 4.5 rather than 2 places the box above the vertical middle.
    f->setY((768 - f->height()) / 4.5);
    f->setBackground(true);
    f->setBackgroundColor(0xAA0000);
    return f;
}

TEST(OverlayRender, FatalErrorBoxDrawsWhiteGlyphsInsideItsRedBox) {
    auto stage = lang::make<Stage>();
    auto overlay = lang::make<Sprite>();
    stage->addChild(overlay);
    auto box = errorBox("Error: the frame failed\n    at engine::core::Engine::advanceTime\n    at main");
    overlay->addChild(box);
    // The two newlines make three lines; at 768 px wide none of them wraps.
    ASSERT_EQ(box->numLines(), 3);

    // An opaque frame in one colour, so any changed pixel outside the box is easy to count.
    auto frame = lang::make<BitmapData>(1024, 768, false, 0xFF336699u);
    OverlayRenderer::composeOver(*stage, *frame);

    const int x0 = static_cast<int>(box->x()), y0 = static_cast<int>(box->y());
    // y1 is rounded up so that a fractional bottom edge still counts as inside.
    const int x1 = static_cast<int>(box->x() + box->width()), y1 = static_cast<int>(std::ceil(box->y() + box->height()));
    EXPECT_EQ(x0, 128);
    // 128 + 768.
    EXPECT_EQ(x1, 896);
    int red = 0, white = 0, outsideChanged = 0, whiteOutsideText = 0;
    double whiteXSum = 0.0;
    for (int y = 0; y < 768; ++y) {
        for (int x = 0; x < 1024; ++x) {
            const std::uint32_t p = frame->getPixel32(x, y);
            const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
            if (!inside) {
                if (p != 0xFF336699u) ++outsideChanged;
                continue;
            }
            if (p == 0xFFAA0000u) ++red;
            const std::uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // Counts a pixel as white only when all three channels are near full. The 0xAA0000
            // background fails on green and blue.
            if (r > 0xE0 && g > 0xC0 && b > 0xC0) {
                ++white;
                whiteXSum += x;
                // Glyphs stay in the text area: the 2-pixel gutter and the text height.
                if (x < x0 + 2 || x >= x1 - 2 || y < y0 + 2 || y >= y0 + 2 + std::ceil(box->textHeight()) + 1) {
                    ++whiteOutsideText;
                }
            }
        }
    }
    EXPECT_EQ(outsideChanged, 0);
    EXPECT_EQ(whiteOutsideText, 0);
    EXPECT_GT(white, 150);  // three lines of text
    // Glyphs take up at most a quarter of the box; the rest must be exactly the background red.
    EXPECT_GT(red, (x1 - x0) * (y1 - y0) * 3 / 4);
    // Centred lines: the white pixels balance around the box's middle.
    EXPECT_NEAR(whiteXSum / white, 512.0, 40.0);
    // An autosized height is the text height plus the 2-pixel gutter at top and bottom.
    EXPECT_DOUBLE_EQ(box->height(), box->textHeight() + 4.0);
}

TEST(OverlayRender, TouchMarkerRingsDrawnIntoABitmap) {
    // A dark 30 % outline around a white ring over a 40 % white disc, centred in 32 x 32.
    const double radius = 12.0, thickness = 1.5, c = 16.0;
    auto shape = lang::make<Shape>();
    shape->graphics().lineStyle(thickness, 0x000000, 0.3);
    // The outer circle has radius 13.5, just outside the white stroke.
    shape->graphics().drawCircle(c, c, radius + thickness);
    shape->graphics().beginFill(0xFFFFFF, 0.4);
    shape->graphics().lineStyle(thickness, 0xFFFFFF, 1.0);
    shape->graphics().drawCircle(c, c, radius);
    shape->graphics().endFill();
    shape->setX(500.0);  // a source's own position does not count when drawn into a bitmap

    auto bitmap = lang::make<BitmapData>(32, 32, true, 0x00000000u);
    OverlayRenderer::drawToBitmapData(*shape, *bitmap);

    // Index row * 32 + column; this is pixel (16, 16), the centre.
    const std::uint32_t centre = bitmap->premultipliedPixels()[16 * 32 + 16];
    // 0.4 * 255 = 102.
    EXPECT_NEAR(alphaOf(centre), 102, 1);  // 0.4 white
    // Premultiplied white keeps its blue byte equal to its alpha.
    EXPECT_EQ(centre & 0xFF, alphaOf(centre));
    // Pixel 27 has its centre 11.5 px from the middle, inside the white stroke, which spans radius
    // 11.25 to 12.75.
    const std::uint32_t ring = bitmap->premultipliedPixels()[16 * 32 + 16 + 11];  // on the white ring
    EXPECT_GE(alphaOf(ring), 200);
    EXPECT_GE(ring & 0xFF, 200u);
    // Pixel 29 has its centre 13.5 px out, on the outline circle and outside the white stroke.
    const std::uint32_t outline = bitmap->premultipliedPixels()[16 * 32 + 16 + 13];  // dark outline only
    EXPECT_GT(alphaOf(outline), 40u);
    EXPECT_LT(outline & 0xFF, 40u);
    EXPECT_EQ(bitmap->premultipliedPixels()[0], 0u);  // corners untouched
    EXPECT_EQ(bitmap->premultipliedPixels()[31 * 32 + 31], 0u);
    // Symmetric on both axes.
    for (int k = 0; k < 16; ++k) {
        // Compares row 16 and column 16 step by step outward from the centre.
        EXPECT_EQ(bitmap->getPixel32(16 + k, 16), bitmap->getPixel32(16, 16 + k)) << k;
    }
}

TEST(OverlayRender, BitmapsScaleSmoothAndFadeInTheTree) {
    // A 2 x 1 opaque image: black, then white.
    auto data = lang::make<BitmapData>(2, 1, false, 0xFF000000u);
    data->setPixel32(1, 0, 0xFFFFFFFFu);
    auto stage = lang::make<Stage>();
    auto parent = lang::make<Sprite>();
    // The parent's half alpha and its x of 10 carry to every child.
    parent->setAlpha(0.5);
    parent->setX(10.0);
    stage->addChild(parent);
    auto nearest = lang::make<Bitmap>(data);
    nearest->setScaleX(4.0);
    nearest->setScaleY(4.0);
    parent->addChild(nearest);
    auto smooth = lang::make<Bitmap>(data, "auto", true);
    smooth->setY(10.0);
    smooth->setScaleX(4.0);
    parent->addChild(smooth);
    auto hidden = lang::make<Bitmap>(data);
    hidden->setY(20.0);
    hidden->setVisible(false);
    parent->addChild(hidden);

    auto frame = lang::make<BitmapData>(40, 30, true, 0u);
    OverlayRenderer::composeOver(*stage, *frame);
    // Nearest: 4 black then 4 white columns at x 10..17, half transparent.
    EXPECT_EQ(frame->premultipliedPixels()[0 * 40 + 11], 0x80000000u);
    EXPECT_EQ(frame->premultipliedPixels()[3 * 40 + 16], 0x80808080u);
    // One source row scaled by 4 covers rows 0 to 3 only.
    EXPECT_EQ(frame->premultipliedPixels()[4 * 40 + 12], 0u);  // scaled to 4 rows only
    // Smoothing blends the two pixels in between.
    const std::uint32_t mid = frame->premultipliedPixels()[10 * 40 + 14];
    EXPECT_GT(mid & 0xFF, 0x10u);
    EXPECT_LT(mid & 0xFF, 0x70u);
    EXPECT_EQ(frame->premultipliedPixels()[20 * 40 + 11], 0u);  // invisible
}

TEST(OverlayRender, SpriteGraphicsLieBeneathItsChildren) {
    auto sprite = lang::make<Sprite>();
    sprite->graphics().beginFill(0xFF0000);
    sprite->graphics().drawRect(0, 0, 10, 10);
    auto child = lang::make<Shape>();
    child->graphics().beginFill(0x0000FF);
    child->graphics().drawRect(5, 0, 5, 10);
    sprite->addChild(child);
    auto bitmap = lang::make<BitmapData>(10, 10, true, 0u);
    OverlayRenderer::drawToBitmapData(*sprite, *bitmap);
    // The sprite's red shows only where the blue child does not cover it. The child's blue drawn
    // over it at x 7 shows the child is drawn after the sprite's own graphics.
    EXPECT_EQ(bitmap->getPixel32(2, 5), 0xFFFF0000u);
    EXPECT_EQ(bitmap->getPixel32(7, 5), 0xFF0000FFu);
}

TEST(OverlayCanvas, EdgesCoverPartialPixelsAndTheClipHolds) {
    std::vector<std::uint32_t> pixels(8 * 4, 0u);
    Canvas canvas(pixels.data(), 8, 4, 8);
    // The edges at x 1.5 and 4.5 cover half of pixels 1 and 4 and all of pixels 2 and 3.
    // Half-covered white premultiplies to 0x80808080.
    canvas.fillRect(host::geom::Matrix(), 1.5, 0.0, 3.0, 1.0, 0xFFFFFF, 1.0);  // x 1.5 .. 4.5
    EXPECT_EQ(pixels[0], 0u);
    EXPECT_EQ(pixels[1], 0x80808080u);
    EXPECT_EQ(pixels[2], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[4], 0x80808080u);
    EXPECT_EQ(pixels[5], 0u);
    // The drawn box runs from x 1 up to, but not including, 5.
    EXPECT_EQ(canvas.drawn().x0, 1);
    EXPECT_EQ(canvas.drawn().x1, 5);

    // The clip allows columns 0 to 2 and rows 1 to 3, as the checks below show.
    canvas.setClip(Canvas::Box{0, 1, 3, 4});
    // Scaling by 2 stretches the 4 x 2 rectangle over the whole 8 x 4 canvas. Half-alpha green
    // premultiplies to 0x80008000.
    canvas.fillRect(host::geom::Matrix(2, 0, 0, 2, 0, 0), 0.0, 0.0, 4.0, 2.0, 0x00FF00, 0.5);
    EXPECT_EQ(pixels[8 + 2], 0x80008000u);
    EXPECT_EQ(pixels[8 + 3], 0u);   // right of the clip
    EXPECT_EQ(pixels[2], 0xFFFFFFFFu);  // above it
    // Source-over: red 255 * (1 - 128 / 255) = 127 = 0x7F, green 0x80, alpha stays 0xFF.
    EXPECT_EQ(Canvas::over(0x80008000u, 0xFFFF0000u), 0xFF7F8000u);
}

TEST(OverlayLayer, OnlyChangesCostAndAnEmptyStageCostsNothing) {
    auto stage = lang::make<Stage>();
    OverlayLayer layer;
    // The first frame of a size: everything counts as changed once.
    EXPECT_FALSE(layer.update(*stage, 64, 48).empty());
    EXPECT_TRUE(layer.update(*stage, 64, 48).empty());
    EXPECT_TRUE(layer.empty());

    auto shape = lang::make<Shape>();
    shape->graphics().beginFill(0xFFFFFF);
    shape->graphics().drawRect(10, 10, 5, 5);
    stage->addChild(shape);
    auto changed = layer.update(*stage, 64, 48);
    // The changed box spans exactly the rectangle's x 10 to 15.
    EXPECT_EQ(changed.x0, 10);
    EXPECT_EQ(changed.x1, 15);
    EXPECT_EQ(layer.pixels()[12 * 64 + 12], 0xFFFFFFFFu);

    shape->setX(20.0);
    changed = layer.update(*stage, 64, 48);
    EXPECT_EQ(changed.x0, 10);  // the old place is cleared and counts as changed
    // The rectangle moves to x 30 to 35. The old and new places merge into one box from 10 to 35.
    EXPECT_EQ(changed.x1, 35);
    EXPECT_EQ(layer.pixels()[12 * 64 + 12], 0u);
    EXPECT_EQ(layer.pixels()[12 * 64 + 32], 0xFFFFFFFFu);

    stage->removeChild(shape);
    changed = layer.update(*stage, 64, 48);
    // Removing the shape changes only its last place, x 30 to 35.
    EXPECT_EQ(changed.x0, 30);
    EXPECT_TRUE(layer.empty());
    EXPECT_EQ(layer.pixels()[12 * 64 + 32], 0u);
    EXPECT_TRUE(layer.update(*stage, 64, 48).empty());
}

}  // namespace
