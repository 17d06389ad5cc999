/*
 * The touch-screen counterpart of MouseEvent: the constructor takes every field, the accessors
 * read them, and stage coordinates are derived from the target rather than stored.
 */
#pragma once
// A pointer event of a touch screen: one contact point, identified by touchPointID for as long
// as it touches. Positions work as in MouseEvent.

#include <cstdint>
#include <limits>
#include <string>

#include "host/events/Event.h"

namespace host::events {

class TouchEvent : public Event {
public:
    // Event type names to pass as the constructor's type.
    static constexpr const char* TOUCH_BEGIN = "touchBegin";
    static constexpr const char* TOUCH_END = "touchEnd";
    static constexpr const char* TOUCH_MOVE = "touchMove";
    static constexpr const char* TOUCH_TAP = "touchTap";

    // Bubbles by default. Position, size and pressure default to NaN, so an unset value can be
    // told apart from 0, while touchPointID defaults to 0.
    explicit TouchEvent(std::string type, bool bubbles = true, bool cancelable = false, std::int32_t touchPointID = 0,
                        bool isPrimaryTouchPoint = false, double localX = std::numeric_limits<double>::quiet_NaN(),
                        double localY = std::numeric_limits<double>::quiet_NaN(),
                        double sizeX = std::numeric_limits<double>::quiet_NaN(),
                        double sizeY = std::numeric_limits<double>::quiet_NaN(),
                        double pressure = std::numeric_limits<double>::quiet_NaN(), bool ctrlKey = false,
                        bool altKey = false, bool shiftKey = false);

    std::int32_t touchPointID() const noexcept { return touchPointID_; }
    bool isPrimaryTouchPoint() const noexcept { return isPrimaryTouchPoint_; }
    double localX() const noexcept { return localX_; }
    double localY() const noexcept { return localY_; }
    // Computed on each call from the target, not stored.
    double stageX() const;
    double stageY() const;
    // Contact size in pixels and pressure (0 to 1).
    double sizeX() const noexcept { return sizeX_; }
    double sizeY() const noexcept { return sizeY_; }
    double pressure() const noexcept { return pressure_; }
    bool ctrlKey() const noexcept { return ctrlKey_; }
    bool altKey() const noexcept { return altKey_; }
    bool shiftKey() const noexcept { return shiftKey_; }

    lang::Ref<Event> clone() const override;
    std::string toString() const override;

private:
    // Stays the same for one contact for as long as it touches, so listeners can match moves to
    // their begin.
    std::int32_t touchPointID_;
    bool isPrimaryTouchPoint_;
    // In the target's coordinates; unlike MouseEvent there is no setter.
    double localX_;
    double localY_;
    double sizeX_;
    double sizeY_;
    double pressure_;
    bool ctrlKey_;
    bool altKey_;
    bool shiftKey_;
};

}  // namespace host::events
