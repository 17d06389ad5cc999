#pragma once
// The runtime's "Date" class as native code meets it: an instant in milliseconds since
// 1 January 1970 UTC. Made by name ("Date", always known to ScriptClasses), it holds the time of
// its making, as a script's `new Date()` does; its one writable property for native code is
// "time". A time is whole milliseconds within 8.64e15 of 1970; any other number makes the date
// invalid (NaN), as the language's time clip does.

#include <string>
#include <string_view>

#include "host/external/ScriptObject.h"

namespace host::external {

class Date final : public ScriptObject {
public:
    static constexpr const char* kClassName = "Date";

    // Now, by the system's wall clock.
    Date();

    // Milliseconds since 1970; NaN for an invalid date.
    double time() const noexcept { return time_; }
    void setTime(double time) noexcept { time_ = clip(time); }

    const std::string& className() const override;
    // "time" takes a number.
    SetResult setProperty(std::string_view name, const lang::Value& value) override;

    // Whole milliseconds toward zero; NaN beyond 8.64e15 or when not finite.
    static double clip(double time) noexcept;

private:
    double time_;
};

}  // namespace host::external
