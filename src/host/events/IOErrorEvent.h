/*
 * Declares IOErrorEvent, an ErrorEvent whose clone and toString keep its own class; its text and
 * errorID come from ErrorEvent.
 */
#pragma once
// A failed read or load ("ioError").

#include <cstdint>
#include <string>

#include "host/events/ErrorEvent.h"

namespace host::events {

class IOErrorEvent : public ErrorEvent {
public:
    static constexpr const char* IO_ERROR = "ioError";

    explicit IOErrorEvent(std::string type, bool bubbles = false, bool cancelable = false, std::string text = "",
                          std::int32_t id = 0);

    lang::Ref<Event> clone() const override;
    std::string toString() const override;
};

}  // namespace host::events
