/*
 * Builds error events. clone carries text and errorID into the copy, and fieldsToString appends
 * them with the text quoted and the id unquoted, so subclasses only supply their class name.
 */
#include "host/events/ErrorEvent.h"

#include "lang/Number.h"

namespace host::events {

ErrorEvent::ErrorEvent(std::string type, bool bubbles, bool cancelable, std::string text, std::int32_t id)
    : Event(std::move(type), bubbles, cancelable), text_(std::move(text)), errorID_(id) {}

lang::Ref<Event> ErrorEvent::clone() const {
    return lang::make<ErrorEvent>(type(), bubbles(), cancelable(), text_, errorID_);
}

std::string ErrorEvent::toString() const {
    return fieldsToString("ErrorEvent");
}

std::string ErrorEvent::fieldsToString(const char* className) const {
    return formatToString(className, {{"text", text_, true}, {"errorID", lang::str(errorID_)}});
}

}  // namespace host::events
