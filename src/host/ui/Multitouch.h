#pragma once
// The runtime's multitouch settings: how the device's touch input reaches the application
// ("touchPoint": single touch events per finger; "gesture": gesture events; "none": the
// primary contact as mouse events only), and what the device supports. The back end sets the
// support values; the application chooses the input mode.

#include <cstdint>
#include <string>

namespace host::ui {

class Multitouch {
public:
    static constexpr const char* NONE = "none";
    static constexpr const char* TOUCH_POINT = "touchPoint";
    static constexpr const char* GESTURE = "gesture";

    Multitouch() = delete;

    // "gesture" at start. Any other name than the three above is the runtime's ArgumentError.
    static const std::string& inputMode() noexcept { return sInputMode; }
    static void setInputMode(const std::string& mode);

    // Back to the start state (tests).
    static void reset();

private:
    static inline std::string sInputMode = GESTURE;
};

}  // namespace host::ui
