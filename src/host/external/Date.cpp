/*
 * Implements the script Date: construction reads the wall clock, and every later setTime passes
 * through clip.
 */
#include "host/external/Date.h"

#include <chrono>
#include <cmath>
#include <limits>

namespace host::external {

Date::Date() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // Already whole milliseconds since the epoch, so the start value is not clipped.
    time_ = static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

const std::string& Date::className() const {
    static const std::string name = kClassName;
    return name;
}

ScriptObject::SetResult Date::setProperty(std::string_view name, const lang::Value& value) {
    if (name != "time") return SetResult::NoSuchName;
    if (!value.isNumber()) return SetResult::TypeMismatch;
    setTime(value.toNumber());
    return SetResult::Ok;
}

double Date::clip(double time) noexcept {
    // 8.64e15 ms is 100 million days either side of 1970. For example, clip(1.7) is 1, clip(-0.4)
    // is +0 and clip(9e15) is NaN.
    if (!std::isfinite(time) || std::fabs(time) > 8.64e15) return std::numeric_limits<double>::quiet_NaN();
    return std::trunc(time) + 0.0;  // + 0.0: -0 becomes +0
}

}  // namespace host::external
