#pragma once
// A status report of a native service ("status"): a code and a level, both texts.

#include <string>

#include "host/events/Event.h"

namespace host::events {

class StatusEvent : public Event {
public:
    static constexpr const char* STATUS = "status";

    explicit StatusEvent(std::string type, bool bubbles = false, bool cancelable = false, std::string code = "",
                         std::string level = "");

    const std::string& code() const noexcept { return code_; }
    const std::string& level() const noexcept { return level_; }

    lang::Ref<Event> clone() const override;
    std::string toString() const override;

private:
    std::string code_;
    std::string level_;
};

}  // namespace host::events
