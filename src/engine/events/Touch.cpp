/*
 * Tracks one touch point: its global position and the previous one, its phase, timing and size
 * readings, and the display object it targets. Setting the target rebuilds the bubble chain from
 * that object up through its parents. Both isTouching and event dispatch use that chain. Locations
 * and movement are converted into a given object's local space with globalToLocal.
 */
#include "engine/events/Touch.h"

#include <cmath>
#include <limits>

#include "engine/display/DisplayObject.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/events/TouchEvent.h"
#include "engine/events/TouchPhase.h"
#include "engine/utils/formatString.h"
#include "lang/Error.h"

namespace engine::events {

using host::geom::Point;

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}

// Coordinates and timestamp start as NaN, meaning not yet set, and the phase starts as HOVER.
Touch::Touch(std::int32_t id)
    : mID(id),
      mGlobalX(kNaN),
      mGlobalY(kNaN),
      mPreviousGlobalX(kNaN),
      mPreviousGlobalY(kNaN),
      mPhase(TouchPhase::HOVER),
      mTimestamp(kNaN),
      mBubbleChain(lang::make<BubbleChain>()) {}

Touch::~Touch() = default;

display::DisplayObject* Touch::target() const noexcept { return mTarget.get(); }

// On the first call the previous value takes the new value, so the first movement is zero; e.g.
// setGlobalX(10) then setGlobalX(15) leaves previous 10 and current 15, a movement of 5 in global
// space.
void Touch::setGlobalX(double value) noexcept {
    mPreviousGlobalX = std::isnan(mGlobalX) ? value : mGlobalX;
    mGlobalX = value;
}

void Touch::setGlobalY(double value) noexcept {
    mPreviousGlobalY = std::isnan(mGlobalY) ? value : mGlobalY;
    mGlobalY = value;
}

Point& Touch::getLocation(display::DisplayObject* space, Point& resultPoint) const {
    if (!space) lang::throwNullReference();
    return space->globalToLocal(Point(mGlobalX, mGlobalY), resultPoint);
}

Point Touch::getLocation(display::DisplayObject* space) const {
    Point result;
    getLocation(space, result);
    return result;
}

Point& Touch::getPreviousLocation(display::DisplayObject* space, Point& resultPoint) const {
    if (!space) lang::throwNullReference();
    return space->globalToLocal(Point(mPreviousGlobalX, mPreviousGlobalY), resultPoint);
}

Point Touch::getPreviousLocation(display::DisplayObject* space) const {
    Point result;
    getPreviousLocation(space, result);
    return result;
}

// Both points go through resultPoint: the current local location is saved in x and y before the
// previous one overwrites it, and then their difference is stored.
Point& Touch::getMovement(display::DisplayObject* space, Point& resultPoint) const {
    getLocation(space, resultPoint);
    const double x = resultPoint.x;
    const double y = resultPoint.y;
    getPreviousLocation(space, resultPoint);
    resultPoint.setTo(x - resultPoint.x, y - resultPoint.y);
    return resultPoint;
}

// Matches the target and each ancestor it had when the target was last set; later changes to the
// tree do not show here.
bool Touch::isTouching(const display::DisplayObject* target) const {
    for (const lang::Ref<EventDispatcher>& item : mBubbleChain->items) {
        if (item.get() == static_cast<const EventDispatcher*>(target)) return true;
    }
    return false;
}

std::string Touch::toString() const {
    return utils::formatString("Touch {0}: globalX={1}, globalY={2}, phase={3}", mID, mGlobalX, mGlobalY, mPhase);
}

// The copy gets its own chain, built by setTarget from the target's parents as they are now.
lang::Ref<Touch> Touch::clone() const {
    lang::Ref<Touch> copy = lang::make<Touch>(mID);
    copy->mGlobalX = mGlobalX;
    copy->mGlobalY = mGlobalY;
    copy->mPreviousGlobalX = mPreviousGlobalX;
    copy->mPreviousGlobalY = mPreviousGlobalY;
    copy->mPhase = mPhase;
    copy->mTapCount = mTapCount;
    copy->mTimestamp = mTimestamp;
    copy->mPressure = mPressure;
    copy->mWidth = mWidth;
    copy->mHeight = mHeight;
    copy->mCancelled = mCancelled;
    copy->setTarget(mTarget.get());
    return copy;
}

// Setting the same target again returns early and keeps the old chain.
void Touch::setTarget(display::DisplayObject* value) {
    if (mTarget.get() == value) return;
    mTarget = value;
    updateBubbleChain();
}

void Touch::updateBubbleChain() {
    // Rebuilt in place only while nobody else holds the chain.
    if (mBubbleChain->refCount() > 1) {
        // Another holder, such as a dispatchEvent in progress, keeps walking the old chain while
        // the touch gets a fresh one.
        mBubbleChain = lang::make<BubbleChain>();
    } else {
        mBubbleChain->items.clear();
    }
    // The chain starts with the target and then lists each parent up to the root.
    for (display::DisplayObject* node = mTarget.get(); node; node = node->parent()) {
        mBubbleChain->items.emplace_back(node);
    }
}

void Touch::dispatchEvent(TouchEvent* event) {
    if (!mTarget) return;
    if (!event) lang::throwNullReference();
    // The local Ref makes the refcount exceed one, so a listener that changes the target makes
    // updateBubbleChain build a new chain instead of clearing this one.
    const lang::Ref<BubbleChain> chain = mBubbleChain;  // unchanged while held here
    event->dispatch(chain->items);
}

// Returns a copy of the items, so changes to the result never reach the touch's own chain.
std::vector<lang::Ref<EventDispatcher>> Touch::bubbleChain() const { return mBubbleChain->items; }

}  // namespace engine::events
