/*
 * Implements SampleDataEvent, which holds the frame position and the sample buffer.
 */
#include "host/events/SampleDataEvent.h"

#include "lang/Number.h"

namespace host::events {

SampleDataEvent::SampleDataEvent(std::string type, bool bubbles, bool cancelable, double position,
                                 lang::Ref<utils::ByteArray> data)
    : Event(std::move(type), bubbles, cancelable), position_(position), data_(std::move(data)) {}

// Rebuilt from the stored type, flags, position and data.
lang::Ref<Event> SampleDataEvent::clone() const {
    return lang::make<SampleDataEvent>(type(), bubbles(), cancelable(), position_, data_);
}

// Prints only the position; the buffer is left out.
std::string SampleDataEvent::toString() const {
    return formatToString("SampleDataEvent", {{"position", lang::str(position_)}});
}

}  // namespace host::events
