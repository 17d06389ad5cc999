#pragma once
// The registry of easing functions. An easing maps the linear progress of an animation cycle (0 to
// 1) to the eased progress, which the Back and Elastic families take outside 0..1. Tweens look
// their easing up here by name. Seventeen built-ins are registered on first use; register adds
// new names or replaces any existing one (a built-in too).

#include <string_view>

#include "lang/Function.h"

namespace engine::animation {

class Transitions {
public:
    static constexpr const char* LINEAR = "linear";
    static constexpr const char* EASE_IN = "easeIn";
    static constexpr const char* EASE_OUT = "easeOut";
    static constexpr const char* EASE_IN_OUT = "easeInOut";
    static constexpr const char* EASE_OUT_IN = "easeOutIn";
    static constexpr const char* EASE_IN_BACK = "easeInBack";
    static constexpr const char* EASE_OUT_BACK = "easeOutBack";
    static constexpr const char* EASE_IN_OUT_BACK = "easeInOutBack";
    static constexpr const char* EASE_OUT_IN_BACK = "easeOutInBack";
    static constexpr const char* EASE_IN_ELASTIC = "easeInElastic";
    static constexpr const char* EASE_OUT_ELASTIC = "easeOutElastic";
    static constexpr const char* EASE_IN_OUT_ELASTIC = "easeInOutElastic";
    static constexpr const char* EASE_OUT_IN_ELASTIC = "easeOutInElastic";
    static constexpr const char* EASE_IN_BOUNCE = "easeInBounce";
    static constexpr const char* EASE_OUT_BOUNCE = "easeOutBounce";
    static constexpr const char* EASE_IN_OUT_BOUNCE = "easeInOutBounce";
    static constexpr const char* EASE_OUT_IN_BOUNCE = "easeOutInBounce";

    // A static class: constructing it raises AbstractClassError.
    Transitions();

    // The easing registered under the name (case-sensitive), or a null function.
    static lang::Function getTransition(std::string_view name);
    // Stores the easing under the name, replacing any earlier one. (`register` is a C++ keyword.)
    static void registerTransition(std::string_view name, const lang::Function& func);
    // Drops every registration; the built-ins come back on the next use (tests).
    static void reset();

    // The built-in easings.
    static double linear(double ratio);
    static double easeIn(double ratio);
    static double easeOut(double ratio);
    static double easeInOut(double ratio);
    static double easeOutIn(double ratio);
    static double easeInBack(double ratio);
    static double easeOutBack(double ratio);
    static double easeInOutBack(double ratio);
    static double easeOutInBack(double ratio);
    static double easeInElastic(double ratio);
    static double easeOutElastic(double ratio);
    static double easeInOutElastic(double ratio);
    static double easeOutInElastic(double ratio);
    static double easeInBounce(double ratio);
    static double easeOutBounce(double ratio);
    static double easeInOutBounce(double ratio);
    static double easeOutInBounce(double ratio);

    // The first half of the cycle plays startFunc at double speed scaled to 0..0.5, the second
    // half endFunc scaled to 0.5..1.
    static double easeCombined(double (*startFunc)(double), double (*endFunc)(double), double ratio);

private:
    static void registerDefaults();
};

}  // namespace engine::animation
