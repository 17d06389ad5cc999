#pragma once
// One finger or the mouse pointer (id 0): position on the stage now and at the previous sample,
// phase, tap count, target display object and the bubble chain of that target. Created and
// updated by the touch processor.
//
// - The target and the chain are held by Refs: a node that a touch targets (or that lies on its
//   chain) stays alive while the touch refers to it, even when it leaves the tree.
// - The chain is fixed when the target is set ([target, its parent, ...]); a touch keeps it
//   through "moved", "stationary" and "ended". A chain object is never changed while another
//   holder (a dispatch in progress, a hover snapshot) shares it: a new one is made instead.
// - Setting globalX/globalY first moves the old value into the previous coordinate (the new one
//   for the first sample).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "host/geom/Point.h"
#include "lang/Object.h"

namespace engine::display {
class DisplayObject;
}

namespace engine::events {

class TouchEvent;

class Touch : public lang::Object {
public:
    // The target followed by its ancestors, outermost last.
    class BubbleChain : public lang::Object {
    public:
        std::vector<lang::Ref<EventDispatcher>> items;
    };

    explicit Touch(std::int32_t id);
    ~Touch() override;
    Touch(const Touch&) = delete;
    Touch& operator=(const Touch&) = delete;

    // The current position in the local space of `space`; written into resultPoint when given,
    // otherwise into a new point.
    host::geom::Point& getLocation(display::DisplayObject* space, host::geom::Point& resultPoint) const;
    host::geom::Point getLocation(display::DisplayObject* space) const;
    // The same for the previous position.
    host::geom::Point& getPreviousLocation(display::DisplayObject* space, host::geom::Point& resultPoint) const;
    host::geom::Point getPreviousLocation(display::DisplayObject* space) const;
    // Current minus previous position, both in the local space of `space`.
    host::geom::Point& getMovement(display::DisplayObject* space, host::geom::Point& resultPoint) const;
    // Whether target is on the bubble chain (the target itself or one of its ancestors when the
    // target was set).
    bool isTouching(const display::DisplayObject* target) const;
    // "Touch 0: globalX=10, globalY=20, phase=began"
    std::string toString() const;
    // A new touch with the same values, the same target and its own chain.
    lang::Ref<Touch> clone() const;

    std::int32_t id() const noexcept { return mID; }
    double globalX() const noexcept { return mGlobalX; }
    void setGlobalX(double value) noexcept;
    double globalY() const noexcept { return mGlobalY; }
    void setGlobalY(double value) noexcept;
    double previousGlobalX() const noexcept { return mPreviousGlobalX; }
    double previousGlobalY() const noexcept { return mPreviousGlobalY; }
    std::int32_t tapCount() const noexcept { return mTapCount; }
    void setTapCount(std::int32_t value) noexcept { mTapCount = value; }
    const std::string& phase() const noexcept { return mPhase; }
    void setPhase(std::string_view value) { mPhase.assign(value); }
    display::DisplayObject* target() const noexcept;
    // A different target is stored and the chain rebuilt; the same one changes nothing.
    void setTarget(display::DisplayObject* value);
    double timestamp() const noexcept { return mTimestamp; }
    void setTimestamp(double value) noexcept { mTimestamp = value; }
    double pressure() const noexcept { return mPressure; }
    void setPressure(double value) noexcept { mPressure = value; }
    double width() const noexcept { return mWidth; }
    void setWidth(double value) noexcept { mWidth = value; }
    double height() const noexcept { return mHeight; }
    void setHeight(double value) noexcept { mHeight = value; }
    bool cancelled() const noexcept { return mCancelled; }
    void setCancelled(bool value) noexcept { mCancelled = value; }

    // For the touch classes: sends the event along the chain (nothing without a target).
    void dispatchEvent(TouchEvent* event);
    // A copy of the chain.
    std::vector<lang::Ref<EventDispatcher>> bubbleChain() const;
    // The chain object itself, shared (it is not changed while shared).
    const lang::Ref<BubbleChain>& sharedBubbleChain() const noexcept { return mBubbleChain; }

private:
    void updateBubbleChain();

    std::int32_t mID;
    double mGlobalX;
    double mGlobalY;
    double mPreviousGlobalX;
    double mPreviousGlobalY;
    std::int32_t mTapCount = 0;
    std::string mPhase;
    lang::Ref<display::DisplayObject> mTarget;
    double mTimestamp;
    double mPressure = 1.0;
    double mWidth = 1.0;
    double mHeight = 1.0;
    bool mCancelled = false;
    lang::Ref<BubbleChain> mBubbleChain;
};

}  // namespace engine::events
