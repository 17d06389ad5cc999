#pragma once
// The per-frame event: its data is the time passed since the previous frame, in seconds.

#include <string_view>

#include "engine/events/Event.h"

namespace engine::events {

class EnterFrameEvent : public Event {
public:
    static constexpr const char* ENTER_FRAME = "enterFrame";

    EnterFrameEvent(std::string_view type, double passedTime, bool bubbles = false);
    ~EnterFrameEvent() override;

    // The data read as a number (seconds).
    double passedTime() const { return mData.toNumber(); }
};

}  // namespace engine::events
