#pragma once
// The global game state. For now: the touch hooks and cursor state that the engine's touch
// processing drives, installed into the engine as its game hooks together with `log`.

#include <cstdint>
#include <limits>

#include "host/display/DisplayObject.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace engine::display {
class DisplayObject;
}

namespace core {

class Global {
public:
    // Touch begin: counts the touch, turns a "button" cursor into "buttonDown" and remembers the
    // native pointer position.
    static void onMouseDown();
    // Touch end (also by cancellation): counts it off; when no touch is left, hovers the pointer
    // again so the cursor is re-read for whatever lies under it; remembers the target's cursor.
    static void onMouseUp(engine::display::DisplayObject* target);
    // Dispatches a synthetic "mouseOver" at the pointer position on the native stage, which the
    // engine takes as a hover sample. Does nothing without a native stage.
    static void updateCursor();

    // Makes these hooks and `log` the ones the engine calls, and the debug log the output of `log`.
    static void installHooks();
    // Back to the start state (tests).
    static void reset();

    // The application's document object on the native display list; its "enterFrame" drives the
    // level loader between slices.
    static inline lang::Ref<host::display::DisplayObject> main;

    // Name of the native cursor last set; null at start.
    static inline lang::String sCursor;
    // Touches now down (not clamped).
    static inline std::int32_t sNumPressedTouches = 0;
    // Native pointer position at the last touch begin.
    static inline double sCurTouchCursorX = std::numeric_limits<double>::quiet_NaN();
    static inline double sCurTouchCursorY = std::numeric_limits<double>::quiet_NaN();
    // Cursor name of the target of the last touch end.
    static inline lang::String sCurTouchCursorType;
};

}  // namespace core
