#pragma once
// A key press or release: the character (charCode, 0 for keys without one), the runtime's key
// code, which of several equal keys (keyLocation: 0 standard, 1 left, 2 right, 3 num pad) and
// the modifier keys.

#include <cstdint>
#include <string>

#include "host/events/Event.h"

namespace host::events {

class KeyboardEvent : public Event {
public:
    static constexpr const char* KEY_DOWN = "keyDown";
    static constexpr const char* KEY_UP = "keyUp";

    explicit KeyboardEvent(std::string type, bool bubbles = true, bool cancelable = false, std::uint32_t charCode = 0,
                           std::uint32_t keyCode = 0, std::uint32_t keyLocation = 0, bool ctrlKey = false,
                           bool altKey = false, bool shiftKey = false);

    std::uint32_t charCode() const noexcept { return charCode_; }
    std::uint32_t keyCode() const noexcept { return keyCode_; }
    std::uint32_t keyLocation() const noexcept { return keyLocation_; }
    bool ctrlKey() const noexcept { return ctrlKey_; }
    bool altKey() const noexcept { return altKey_; }
    bool shiftKey() const noexcept { return shiftKey_; }

    lang::Ref<Event> clone() const override;
    std::string toString() const override;

private:
    std::uint32_t charCode_;
    std::uint32_t keyCode_;
    std::uint32_t keyLocation_;
    bool ctrlKey_;
    bool altKey_;
    bool shiftKey_;
};

}  // namespace host::events
