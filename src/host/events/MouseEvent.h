#pragma once
// A pointer event of the mouse. The position is given in the target's coordinates (localX,
// localY); stageX and stageY map it through the target's parents to the stage (equal to the
// local position on the stage itself and before the event is dispatched).

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "host/events/Event.h"

namespace host::events {

class MouseEvent : public Event {
public:
    static constexpr const char* CLICK = "click";
    static constexpr const char* MOUSE_DOWN = "mouseDown";
    static constexpr const char* MOUSE_MOVE = "mouseMove";
    static constexpr const char* MOUSE_OUT = "mouseOut";
    static constexpr const char* MOUSE_OVER = "mouseOver";
    static constexpr const char* MOUSE_UP = "mouseUp";
    static constexpr const char* MOUSE_WHEEL = "mouseWheel";
    static constexpr const char* ROLL_OUT = "rollOut";
    static constexpr const char* ROLL_OVER = "rollOver";

    explicit MouseEvent(std::string type, bool bubbles = true, bool cancelable = false,
                        double localX = std::numeric_limits<double>::quiet_NaN(),
                        double localY = std::numeric_limits<double>::quiet_NaN(), bool ctrlKey = false,
                        bool altKey = false, bool shiftKey = false, bool buttonDown = false, std::int32_t delta = 0);

    double localX() const noexcept { return localX_; }
    double localY() const noexcept { return localY_; }
    void setLocalX(double v) noexcept { localX_ = v; }
    void setLocalY(double v) noexcept { localY_ = v; }
    double stageX() const;
    double stageY() const;
    bool ctrlKey() const noexcept { return ctrlKey_; }
    bool altKey() const noexcept { return altKey_; }
    bool shiftKey() const noexcept { return shiftKey_; }
    bool buttonDown() const noexcept { return buttonDown_; }
    // Wheel lines; positive away from the user.
    std::int32_t delta() const noexcept { return delta_; }

    lang::Ref<Event> clone() const override;
    std::string toString() const override;

private:
    double localX_;
    double localY_;
    bool ctrlKey_;
    bool altKey_;
    bool shiftKey_;
    bool buttonDown_;
    std::int32_t delta_;
};

}  // namespace host::events
