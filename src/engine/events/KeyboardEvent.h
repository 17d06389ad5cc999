#pragma once
// A key press or release: the key's codes and the modifier keys. Its data is the key code; it
// never bubbles. A listener may prevent the default (the engine then prevents the native one).

#include <cstdint>
#include <string_view>

#include "engine/events/Event.h"

namespace engine::events {

class KeyboardEvent : public Event {
public:
    static constexpr const char* KEY_UP = "keyUp";
    static constexpr const char* KEY_DOWN = "keyDown";

    explicit KeyboardEvent(std::string_view type, std::uint32_t charCode = 0, std::uint32_t keyCode = 0,
                           std::uint32_t keyLocation = 0, bool ctrlKey = false, bool altKey = false,
                           bool shiftKey = false);
    ~KeyboardEvent() override;

    virtual void preventDefault();
    virtual bool isDefaultPrevented() const { return mIsDefaultPrevented; }

    std::uint32_t charCode() const noexcept { return mCharCode; }
    std::uint32_t keyCode() const noexcept { return mKeyCode; }
    std::uint32_t keyLocation() const noexcept { return mKeyLocation; }
    bool altKey() const noexcept { return mAltKey; }
    bool ctrlKey() const noexcept { return mCtrlKey; }
    bool shiftKey() const noexcept { return mShiftKey; }

private:
    std::uint32_t mCharCode;
    std::uint32_t mKeyCode;
    std::uint32_t mKeyLocation;
    bool mAltKey;
    bool mCtrlKey;
    bool mShiftKey;
    bool mIsDefaultPrevented = false;
};

}  // namespace engine::events
