/*
 * Builds keyboard events that carry a character code, a key code, the key location and three
 * modifier flags.
 */
#include "host/events/KeyboardEvent.h"

#include "lang/Number.h"

namespace host::events {

KeyboardEvent::KeyboardEvent(std::string type, bool bubbles, bool cancelable, std::uint32_t charCode,
                             std::uint32_t keyCode, std::uint32_t keyLocation, bool ctrlKey, bool altKey,
                             bool shiftKey)
    : Event(std::move(type), bubbles, cancelable),
      charCode_(charCode),
      keyCode_(keyCode),
      keyLocation_(keyLocation),
      ctrlKey_(ctrlKey),
      altKey_(altKey),
      shiftKey_(shiftKey) {}

// All six keyboard fields are passed on, so a clone made for a second dispatch reports the same
// key.
lang::Ref<Event> KeyboardEvent::clone() const {
    return lang::make<KeyboardEvent>(type(), bubbles(), cancelable(), charCode_, keyCode_, keyLocation_, ctrlKey_,
                                     altKey_, shiftKey_);
}

std::string KeyboardEvent::toString() const {
    // The keyboard fields follow the common ones in this order, none of them quoted.
    return formatToString("KeyboardEvent", {{"charCode", lang::str(charCode_)},
                                            {"keyCode", lang::str(keyCode_)},
                                            {"keyLocation", lang::str(keyLocation_)},
                                            {"ctrlKey", lang::str(ctrlKey_)},
                                            {"altKey", lang::str(altKey_)},
                                            {"shiftKey", lang::str(shiftKey_)}});
}

}  // namespace host::events
