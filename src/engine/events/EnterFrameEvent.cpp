/*
 * Builds the enter-frame event by storing the passed time, in seconds, as its data.
 */
#include "engine/events/EnterFrameEvent.h"

namespace engine::events {

EnterFrameEvent::EnterFrameEvent(std::string_view type, double passedTime, bool bubbles)
    : Event(type, bubbles, lang::Value(passedTime)) {}

EnterFrameEvent::~EnterFrameEvent() = default;

}  // namespace engine::events
