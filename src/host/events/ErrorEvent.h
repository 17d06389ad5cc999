#pragma once
// An asynchronous failure: a text and a numeric error id ("error"; IOErrorEvent for "ioError").

#include <cstdint>
#include <string>

#include "host/events/Event.h"

namespace host::events {

class ErrorEvent : public Event {
public:
    static constexpr const char* ERROR = "error";

    explicit ErrorEvent(std::string type, bool bubbles = false, bool cancelable = false, std::string text = "",
                        std::int32_t id = 0);

    const std::string& text() const noexcept { return text_; }
    std::int32_t errorID() const noexcept { return errorID_; }

    lang::Ref<Event> clone() const override;
    std::string toString() const override;

protected:
    std::string fieldsToString(const char* className) const;

private:
    std::string text_;
    std::int32_t errorID_;
};

}  // namespace host::events
