/*
 * Implements StatusEvent: the code and level texts are stored, passed on to clones and printed.
 */
#include "host/events/StatusEvent.h"

namespace host::events {

StatusEvent::StatusEvent(std::string type, bool bubbles, bool cancelable, std::string code, std::string level)
    : Event(std::move(type), bubbles, cancelable), code_(std::move(code)), level_(std::move(level)) {}

// Clones keep the code and level, so a relayed status reads the same.
lang::Ref<Event> StatusEvent::clone() const {
    return lang::make<StatusEvent>(type(), bubbles(), cancelable(), code_, level_);
}

std::string StatusEvent::toString() const {
    return formatToString("StatusEvent", {{"code", code_, true}, {"level", level_, true}});
}

}  // namespace host::events
