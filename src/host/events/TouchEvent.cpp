/*
 * Implements TouchEvent. The constructor stores one contact point's identity, position, size,
 * pressure and modifier keys. stageX and stageY derive stage coordinates from the current target
 * on each call. clone and toString work from the stored fields.
 */
#include "host/events/TouchEvent.h"

#include "host/display/DisplayObject.h"
#include "lang/Number.h"

namespace host::events {

TouchEvent::TouchEvent(std::string type, bool bubbles, bool cancelable, std::int32_t touchPointID,
                       bool isPrimaryTouchPoint, double localX, double localY, double sizeX, double sizeY,
                       double pressure, bool ctrlKey, bool altKey, bool shiftKey)
    : Event(std::move(type), bubbles, cancelable),
      touchPointID_(touchPointID),
      isPrimaryTouchPoint_(isPrimaryTouchPoint),
      localX_(localX),
      localY_(localY),
      sizeX_(sizeX),
      sizeY_(sizeY),
      pressure_(pressure),
      ctrlKey_(ctrlKey),
      altKey_(altKey),
      shiftKey_(shiftKey) {}

// Converts the stored local point with the target's localToGlobal; without a DisplayObject target,
// as before dispatch, the local x is returned. Both coordinates go into the call because the
// mapping takes them together and may mix them.
double TouchEvent::stageX() const {
    double x = localX_, y = localY_;
    if (auto* o = dynamic_cast<const display::DisplayObject*>(target())) o->localToGlobal(x, y);
    return x;
}

// Same conversion as stageX, keeping y; asking for both converts the point twice.
double TouchEvent::stageY() const {
    double x = localX_, y = localY_;
    if (auto* o = dynamic_cast<const display::DisplayObject*>(target())) o->localToGlobal(x, y);
    return y;
}

lang::Ref<Event> TouchEvent::clone() const {
    return lang::make<TouchEvent>(type(), bubbles(), cancelable(), touchPointID_, isPrimaryTouchPoint_, localX_,
                                  localY_, sizeX_, sizeY_, pressure_, ctrlKey_, altKey_, shiftKey_);
}

// stageX and stageY are worked out at the time of printing, so the text depends on the target at
// that moment.
std::string TouchEvent::toString() const {
    return formatToString("TouchEvent", {{"touchPointID", lang::str(touchPointID_)},
                                         {"isPrimaryTouchPoint", lang::str(isPrimaryTouchPoint_)},
                                         {"localX", lang::str(localX_)},
                                         {"localY", lang::str(localY_)},
                                         {"stageX", lang::str(stageX())},
                                         {"stageY", lang::str(stageY())},
                                         {"sizeX", lang::str(sizeX_)},
                                         {"sizeY", lang::str(sizeY_)},
                                         {"pressure", lang::str(pressure_)},
                                         {"ctrlKey", lang::str(ctrlKey_)},
                                         {"altKey", lang::str(altKey_)},
                                         {"shiftKey", lang::str(shiftKey_)}});
}

}  // namespace host::events
