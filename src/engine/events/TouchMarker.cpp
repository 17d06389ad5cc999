/*
 * Builds a sprite of two Image children that share one generated circle texture: child 0 is the
 * real marker, child 1 the mock marker. moveMarker and moveCenter keep the mock at the point
 * reflection of the real marker through mCenter, so both calls must find exactly these two
 * children in this order.
 */
#include "engine/events/TouchMarker.h"

#include "engine/core/EngineContext.h"
#include "host/display/BitmapData.h"
#include "host/display/Graphics.h"
#include "host/display/Shape.h"
#include "lang/Number.h"

namespace engine::events {

using lang::Ref;

TouchMarker::TouchMarker() : mTexture(createTexture()) {
    // The order of addChild fixes the indices that realMarker and mockMarker read.
    for (int i = 0; i < 2; ++i) {
        Ref<display::Image> marker = lang::make<display::Image>(mTexture);
        // The pivot at the texture's centre makes x and y the centre of the circle.
        marker->setPivotX(mTexture->width() / 2);
        marker->setPivotY(mTexture->height() / 2);
        marker->setTouchable(false);
        addChild(marker);
    }
}

TouchMarker::~TouchMarker() = default;

void TouchMarker::dispose() {
    // The texture belongs to the marker, so it is disposed here before the sprite.
    if (mTexture) mTexture->dispose();
    display::Sprite::dispose();
}

display::Image& TouchMarker::realMarker() const { return static_cast<display::Image&>(*getChildAt(0)); }

display::Image& TouchMarker::mockMarker() const { return static_cast<display::Image&>(*getChildAt(1)); }

void TouchMarker::moveMarker(double x, double y, bool withCenter) {
    display::Image& real = realMarker();
    display::Image& mock = mockMarker();
    if (withCenter) {
        mCenter.x += x - real.x();
        // Centre (100, 100), real at (110, 100), move to (130, 100) with centre: the centre
        // becomes (120, 100) and the mock goes to (110, 100).
        mCenter.y += y - real.y();
    }
    real.setX(x);
    real.setY(y);
    mock.setX(2 * mCenter.x - x);
    mock.setY(2 * mCenter.y - y);
}

void TouchMarker::moveCenter(double x, double y) {
    mCenter.x = x;
    mCenter.y = y;
    // Passes the real marker's own position, so only the mock moves.
    moveMarker(realX(), realY());
}

Ref<textures::Texture> TouchMarker::createTexture() {
    const double scale = core::EngineContext::currentContentScaleFactor();
    const double radius = 12 * scale;
    // At scale 2: size 64, radius 24, thickness 3, so the outer circle of radius 27 fits in the
    // 64-pixel square.
    const std::int32_t size = lang::toInt32(32 * scale);
    const double thickness = 1.5 * scale;
    const double centre = size / 2.0;

    const Ref<host::display::Shape> shape = lang::make<host::display::Shape>();
    host::display::Graphics& graphics = shape->graphics();
    graphics.lineStyle(thickness, 0x000000, 0.3, false, "normal", "", "", 3);
    graphics.drawCircle(centre, centre, radius + thickness);
    graphics.beginFill(0xFFFFFF, 0.4);
    graphics.lineStyle(thickness, 0xFFFFFF, 1.0, false, "normal", "", "", 3);
    graphics.drawCircle(centre, centre, radius);
    graphics.endFill();

    // Transparent bitmap, so the area outside the circles stays clear.
    const Ref<host::display::BitmapData> bitmap = lang::make<host::display::BitmapData>(size, size, true, 0x0);
    bitmap->draw(*shape);
    // The scale is passed so the texture still measures 32 points.
    return textures::Texture::fromBitmapData(bitmap, false, false, scale, "bgra", false);
}

}  // namespace engine::events
