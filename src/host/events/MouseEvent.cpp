/*
 * Implements MouseEvent. The constructor stores the fields. stageX and stageY convert the stored
 * local position through the current target. clone and toString rebuild or print the event from
 * those same fields.
 */
#include "host/events/MouseEvent.h"

#include "host/display/DisplayObject.h"
#include "lang/Number.h"

namespace host::events {

MouseEvent::MouseEvent(std::string type, bool bubbles, bool cancelable, double localX, double localY, bool ctrlKey,
                       bool altKey, bool shiftKey, bool buttonDown, std::int32_t delta)
    : Event(std::move(type), bubbles, cancelable),
      localX_(localX),
      localY_(localY),
      ctrlKey_(ctrlKey),
      altKey_(altKey),
      shiftKey_(shiftKey),
      buttonDown_(buttonDown),
      delta_(delta) {}

// Maps the local point with the target's localToGlobal. When the target is not a DisplayObject, or
// there is none yet, the local x comes back unchanged. For a target whose localToGlobal only
// shifts by (100, 50), local (10, 20) gives 110.
double MouseEvent::stageX() const {
    double x = localX_, y = localY_;
    if (auto* o = dynamic_cast<const display::DisplayObject*>(target())) o->localToGlobal(x, y);
    return x;
}

// Same mapping as stageX, keeping y.
double MouseEvent::stageY() const {
    double x = localX_, y = localY_;
    if (auto* o = dynamic_cast<const display::DisplayObject*>(target())) o->localToGlobal(x, y);
    return y;
}

// The new event is built from the constructor's arguments only.
lang::Ref<Event> MouseEvent::clone() const {
    return lang::make<MouseEvent>(type(), bubbles(), cancelable(), localX_, localY_, ctrlKey_, altKey_, shiftKey_,
                                  buttonDown_, delta_);
}

std::string MouseEvent::toString() const {
    return formatToString("MouseEvent", {{"localX", lang::str(localX_)},
                                         {"localY", lang::str(localY_)},
                                         {"stageX", lang::str(stageX())},
                                         {"stageY", lang::str(stageY())},
                                         {"ctrlKey", lang::str(ctrlKey_)},
                                         {"altKey", lang::str(altKey_)},
                                         {"shiftKey", lang::str(shiftKey_)},
                                         {"buttonDown", lang::str(buttonDown_)},
                                         {"delta", lang::str(delta_)}});
}

}  // namespace host::events
