/*
 * Turns each gesture into native stage events sent one after another. The trailing true on a mouse
 * event marks the button as held, and leaving it out leaves the button up.
 */
#include "support/Input.h"

#include "host/events/KeyboardEvent.h"
#include "host/events/MouseEvent.h"
#include "host/events/TouchEvent.h"

namespace km2test {

using host::events::KeyboardEvent;
using host::events::MouseEvent;
using host::events::TouchEvent;

void tap(host::display::Stage& stage, double x, double y) {
    stage.sendMouseEvent(MouseEvent::MOUSE_DOWN, x, y, true);
    stage.sendMouseEvent(MouseEvent::MOUSE_UP, x, y);
}

void touchTap(host::display::Stage& stage, std::int32_t touchPointID, double x, double y) {
    stage.sendTouchEvent(TouchEvent::TOUCH_BEGIN, touchPointID, true, x, y);
    stage.sendTouchEvent(TouchEvent::TOUCH_END, touchPointID, true, x, y);
}

void drag(host::display::Stage& stage, double x0, double y0, double x1, double y1, int moves) {
    stage.sendMouseEvent(MouseEvent::MOUSE_DOWN, x0, y0, true);
    for (int i = 1; i <= moves; ++i) {
        // For x0 0, x1 10 and three moves the steps go to 3.33, 6.67 and exactly 10; with zero or
        // fewer moves only the down and up are sent.
        const double t = static_cast<double>(i) / moves;
        // The last step lands exactly on the end point.
        const double x = i == moves ? x1 : x0 + (x1 - x0) * t;
        const double y = i == moves ? y1 : y0 + (y1 - y0) * t;
        stage.sendMouseEvent(MouseEvent::MOUSE_MOVE, x, y, true);
    }
    stage.sendMouseEvent(MouseEvent::MOUSE_UP, x1, y1);
}

void hover(host::display::Stage& stage, double x, double y) { stage.sendMouseEvent(MouseEvent::MOUSE_MOVE, x, y); }

bool key(host::display::Stage& stage, std::uint32_t keyCode, std::uint32_t charCode) {
    // Only the down event's result is returned; the up event's result is dropped.
    const bool notPrevented = keyDown(stage, keyCode, charCode);
    keyUp(stage, keyCode, charCode);
    return notPrevented;
}

bool keyDown(host::display::Stage& stage, std::uint32_t keyCode, std::uint32_t charCode) {
    // The stage takes the character code before the key code, the reverse of this helper's order.
    return stage.sendKeyEvent(KeyboardEvent::KEY_DOWN, charCode, keyCode);
}

bool keyUp(host::display::Stage& stage, std::uint32_t keyCode, std::uint32_t charCode) {
    return stage.sendKeyEvent(KeyboardEvent::KEY_UP, charCode, keyCode);
}

void wheel(host::display::Stage& stage, double x, double y, std::int32_t delta) {
    // false: no button is held for a wheel.
    stage.sendMouseEvent(MouseEvent::MOUSE_WHEEL, x, y, false, delta);
}

}  // namespace km2test
