/*
 * Makes an ErrorEvent that keeps its own class name: clone returns an IOErrorEvent, and toString
 * reuses the shared field writer.
 */
#include "host/events/IOErrorEvent.h"

namespace host::events {

IOErrorEvent::IOErrorEvent(std::string type, bool bubbles, bool cancelable, std::string text, std::int32_t id)
    : ErrorEvent(std::move(type), bubbles, cancelable, std::move(text), id) {}

lang::Ref<Event> IOErrorEvent::clone() const {
    return lang::make<IOErrorEvent>(type(), bubbles(), cancelable(), text(), errorID());
}

std::string IOErrorEvent::toString() const {
    return fieldsToString("IOErrorEvent");
}

}  // namespace host::events
