#pragma once
// Input builders: the native events of a gesture, sent to a native stage as a window back end
// would send them, instead of event lists built by hand in each test.
//
//   tap(stage, x, y)                 "mouseDown" (button down) then "mouseUp" at one point
//   touchTap(stage, id, x, y)        "touchBegin" then "touchEnd" of one primary touch point
//   drag(stage, x0, y0, x1, y1, n)   "mouseDown" at the start, n "mouseMove"s with the button down
//                                    in equal steps to the end, "mouseUp" at the end
//   hover(stage, x, y)               "mouseMove" with no button down
//   key(stage, keyCode, charCode)    "keyDown" then "keyUp"; whether "keyDown" was not prevented
//   keyDown / keyUp                  one key event each
//   wheel(stage, x, y, delta)        "mouseWheel" of `delta` notches at a point
//
// Each event is dispatched at once, so it goes wherever listeners send it (the engine queues
// touches for its next frame).

#include <cstdint>

#include "host/display/Stage.h"

namespace km2test {

void tap(host::display::Stage& stage, double x, double y);
void touchTap(host::display::Stage& stage, std::int32_t touchPointID, double x, double y);
void drag(host::display::Stage& stage, double x0, double y0, double x1, double y1, int moves = 1);
void hover(host::display::Stage& stage, double x, double y);
bool key(host::display::Stage& stage, std::uint32_t keyCode, std::uint32_t charCode = 0);
bool keyDown(host::display::Stage& stage, std::uint32_t keyCode, std::uint32_t charCode = 0);
bool keyUp(host::display::Stage& stage, std::uint32_t keyCode, std::uint32_t charCode = 0);
void wheel(host::display::Stage& stage, double x, double y, std::int32_t delta);

}  // namespace km2test
