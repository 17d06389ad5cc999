/*
 * Implements the root of the display tree: a fixed-size surface with a background colour that
 * rejects any size, scale, skew or rotation change. Enter-frame listeners are kept in a flat list;
 * advanceTime resets one reused EnterFrameEvent and broadcasts it, and getChildEventListeners
 * answers an ENTER_FRAME query on the stage with that list instead of walking the children.
 * Listeners other than the stage itself are retained while listed. drawToBitmapData renders the
 * whole stage into the back buffer with a fresh render state and copies the result into a bitmap.
 */
#include "engine/display/Stage.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/RenderSupport.h"
#include "host/display3D/Context3D.h"
#include "lang/Error.h"

namespace engine::display {

Stage::Stage(std::int32_t width, std::int32_t height, std::uint32_t color)
    : mWidth(width),
      mHeight(height),
      mColor(color),
      mEnterFrameEvent(lang::make<events::EnterFrameEvent>(events::Event::ENTER_FRAME, 0.0)) {}

// Balances the retain taken in addEnterFrameListener for each listed entry, and clears the static
// stage pointer when it refers to this stage.
Stage::~Stage() {
    for (DisplayObject* node : mEnterFrameListeners) {
        if (node != this) node->release();
    }
    if (sEngineStage == this) sEngineStage = nullptr;
}

void Stage::advanceTime(double passedTime) {
    // The same event object is reused every frame, reset with the elapsed time and no bubbling.
    mEnterFrameEvent->reset(events::Event::ENTER_FRAME, false, passedTime);
    broadcastEvent(mEnterFrameEvent.get());
}

void Stage::addEnterFrameListener(DisplayObject* listener) {
    if (!listener) lang::throwNullReference();
    // The stage is not retained by itself, so its count can still reach zero.
    if (listener != this) listener->retain();
    // Duplicates are kept; each add needs its own remove, which takes out the first match only.
    mEnterFrameListeners.push_back(listener);
}

void Stage::removeEnterFrameListener(DisplayObject* listener) {
    const auto it = std::find(mEnterFrameListeners.begin(), mEnterFrameListeners.end(), listener);
    if (it == mEnterFrameListeners.end()) return;
    mEnterFrameListeners.erase(it);
    if (listener != this) listener->release();  // may free it: nothing touches it afterwards
}

void Stage::getChildEventListeners(DisplayObject* object, std::string_view eventType,
                                   std::vector<lang::Ref<DisplayObject>>& listeners) {
    if (object == this && eventType == events::Event::ENTER_FRAME) {
        for (DisplayObject* node : mEnterFrameListeners) listeners.emplace_back(node);
    } else {
        DisplayObjectContainer::getChildEventListeners(object, eventType, listeners);
    }
}

DisplayObject* Stage::hitTest(const host::geom::Point& localPoint, bool forTouch) {
    // For touches an invisible or untouchable stage hits nothing at all.
    if (forTouch && (!mVisible || !mTouchable)) return nullptr;
    const double x = localPoint.x;
    const double y = localPoint.y;
    // The edges count as inside: with width 480, x = 480 hits and x = 480.5 misses.
    if (x < 0 || x > mWidth || y < 0 || y > mHeight) return nullptr;
    DisplayObject* target = DisplayObjectContainer::hitTest(localPoint, forTouch);
    // A point over empty stage area hits the stage itself.
    return target ? target : this;
}

void Stage::setWidth(double) { throw lang::IllegalOperationError("Cannot set width of stage"); }
void Stage::setHeight(double) { throw lang::IllegalOperationError("Cannot set height of stage"); }
void Stage::setScaleX(double) { throw lang::IllegalOperationError("Cannot scale stage"); }
void Stage::setScaleY(double) { throw lang::IllegalOperationError("Cannot scale stage"); }
void Stage::setSkewX(double) { throw lang::IllegalOperationError("Cannot skew stage"); }
void Stage::setSkewY(double) { throw lang::IllegalOperationError("Cannot skew stage"); }
void Stage::setRotation(double) { throw lang::IllegalOperationError("Cannot rotate stage"); }

lang::Ref<host::display::BitmapData> Stage::drawToBitmapData(lang::Ref<host::display::BitmapData> destination,
                                                             bool transparent) {
    core::RenderSupport support;
    core::Engine* engine = core::Engine::current();
    if (!engine) lang::throwNullReference();
    host::display3D::Context3D* context = engine->context().get();
    if (!context) lang::throwNullReference();
    if (!destination) {
        // Default size is the back buffer in pixels, e.g. 320×480 points at 2 pixels per point
        // gives 640×960.
        const std::int32_t pixelsPerPoint = engine->backBufferPixelsPerPoint();
        destination = lang::make<host::display::BitmapData>(engine->backBufferWidth() * pixelsPerPoint,
                                                            engine->backBufferHeight() * pixelsPerPoint, transparent,
                                                            0xFFFFFFFFu);
    }
    support.setRenderTarget(nullptr);
    support.setOrthographicProjection(0, 0, mWidth, mHeight);
    if (transparent) {
        // A transparent capture clears to alpha 0; otherwise the stage colour is used fully
        // opaque.
        core::RenderSupport::clear(0, 0.0);
    } else {
        core::RenderSupport::clear(mColor, 1.0);
    }
    render(support, 1.0);
    // Flushes the last pending batch so every quad is in the back buffer before the pixels are
    // read.
    support.finishQuadBatch();
    support.dispose();

    // The back buffer is copied into destination before it is presented and cleared.
    context->drawToBitmapData(*destination);
    context->present();
    context->clear();
    return destination;
}

}  // namespace engine::display
