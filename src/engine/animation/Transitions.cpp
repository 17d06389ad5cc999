/*
 * Keeps one process-wide map from easing names to functions, built lazily: the first getTransition
 * or registerTransition that finds no map fills it with the seventeen built-ins, and reset throws
 * the map away so the next call rebuilds it. The built-ins are plain functions of the cycle ratio.
 * Every in-out and out-in variant is easeCombined over an in and an out curve. The elastic curves
 * go through wrappedSine, so the fast sine always gets an argument within one turn.
 */
#include "engine/animation/Transitions.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "engine/errors/AbstractClassError.h"
#include "engine/utils/FastMath.h"

namespace engine::animation {

namespace {

using Registry = std::map<std::string, lang::Function, std::less<>>;

// A function-local static, so the map exists however early a transition is first asked for; null
// means not built yet or reset.
std::unique_ptr<Registry>& registry() {
    static std::unique_ptr<Registry> sTransitions;
    return sTransitions;
}

constexpr double kTwoPi = 6.283185307179586;

// The fast sine only wraps its argument once, while the elastic curves pass arguments of up to
// about ±21.5: bring them into −π..π by whole turns first, so the result stays a sine.
double wrappedSine(double x) { return utils::FastMath::sin(std::remainder(x, kTwoPi)); }

}  // namespace

Transitions::Transitions() { throw errors::AbstractClassError(); }

lang::Function Transitions::getTransition(std::string_view name) {
    if (!registry()) registerDefaults();
    const Registry& r = *registry();
    auto it = r.find(name);
    return it == r.end() ? lang::Function() : it->second;
}

void Transitions::registerTransition(std::string_view name, const lang::Function& func) {
    // Filling the defaults first means a name registered before any lookup joins the built-ins
    // instead of standing alone.
    if (!registry()) registerDefaults();
    (*registry())[std::string(name)] = func;
}

// Custom registrations go too, not only replaced built-ins.
void Transitions::reset() { registry().reset(); }

void Transitions::registerDefaults() {
    registry() = std::make_unique<Registry>();
    Registry& r = *registry();
    r[LINEAR] = lang::Function(&linear);
    r[EASE_IN] = lang::Function(&easeIn);
    r[EASE_OUT] = lang::Function(&easeOut);
    r[EASE_IN_OUT] = lang::Function(&easeInOut);
    r[EASE_OUT_IN] = lang::Function(&easeOutIn);
    r[EASE_IN_BACK] = lang::Function(&easeInBack);
    r[EASE_OUT_BACK] = lang::Function(&easeOutBack);
    r[EASE_IN_OUT_BACK] = lang::Function(&easeInOutBack);
    r[EASE_OUT_IN_BACK] = lang::Function(&easeOutInBack);
    r[EASE_IN_ELASTIC] = lang::Function(&easeInElastic);
    r[EASE_OUT_ELASTIC] = lang::Function(&easeOutElastic);
    r[EASE_IN_OUT_ELASTIC] = lang::Function(&easeInOutElastic);
    r[EASE_OUT_IN_ELASTIC] = lang::Function(&easeOutInElastic);
    r[EASE_IN_BOUNCE] = lang::Function(&easeInBounce);
    r[EASE_OUT_BOUNCE] = lang::Function(&easeOutBounce);
    r[EASE_IN_OUT_BOUNCE] = lang::Function(&easeInOutBounce);
    r[EASE_OUT_IN_BOUNCE] = lang::Function(&easeOutInBounce);
}

double Transitions::linear(double ratio) { return ratio; }

// Cubic: 0.5 gives 0.125.
double Transitions::easeIn(double ratio) { return (ratio * ratio) * ratio; }

double Transitions::easeOut(double ratio) {
    // Mirror of easeIn about the point (0.5, 0.5): 0.5 gives -0.125 + 1 = 0.875.
    const double invRatio = ratio - 1.0;
    return invRatio * (invRatio * invRatio) + 1.0;
}

double Transitions::easeInOut(double ratio) { return easeCombined(&easeIn, &easeOut, ratio); }

double Transitions::easeOutIn(double ratio) { return easeCombined(&easeOut, &easeIn, ratio); }

double Transitions::easeInBack(double ratio) {
    // Overshoot s = 1.70158; 2.70158 is s + 1.
    return (ratio * ratio) * (2.70158 * ratio - 1.70158);
}

double Transitions::easeOutBack(double ratio) {
    const double invRatio = ratio - 1.0;
    return (invRatio * invRatio) * (2.70158 * invRatio + 1.70158) + 1.0;
}

double Transitions::easeInOutBack(double ratio) { return easeCombined(&easeInBack, &easeOutBack, ratio); }

double Transitions::easeOutInBack(double ratio) { return easeCombined(&easeOutBack, &easeInBack, ratio); }

// Period 0.3, shift 0.3 / 4 = 0.075.
double Transitions::easeInElastic(double ratio) {
    // The formula leaves a small nonzero residue at 0 (2⁻¹⁰ times a sine), so both ends are
    // returned exactly.
    if (ratio == 0.0 || ratio == 1.0) return ratio;
    const double invRatio = ratio - 1.0;
    return -(std::pow(2.0, 10.0 * invRatio) * wrappedSine(((invRatio - 0.075) * kTwoPi) / 0.3));
}

double Transitions::easeOutElastic(double ratio) {
    if (ratio == 0.0 || ratio == 1.0) return ratio;
    return std::pow(2.0, -10.0 * ratio) * wrappedSine(((ratio - 0.075) * kTwoPi) / 0.3) + 1.0;
}

double Transitions::easeInOutElastic(double ratio) {
    return easeCombined(&easeInElastic, &easeOutElastic, ratio);
}

double Transitions::easeOutInElastic(double ratio) {
    return easeCombined(&easeOutElastic, &easeInElastic, ratio);
}

// Played backwards and flipped: 0.25 gives 1 − easeOutBounce(0.75).
double Transitions::easeInBounce(double ratio) { return 1.0 - easeOutBounce(1.0 - ratio); }

// Thresholds 1/2.75, 2/2.75 and 2.5/2.75; centres 1.5/2.75, 2.25/2.75 and 2.625/2.75.
double Transitions::easeOutBounce(double ratio) {
    const double s = 7.5625;
    // 7.5625 is 2.75², so each parabola reaches 1 at its thresholds; here 1/2.75 gives 7.5625 /
    // 7.5625 = 1. 0.5 lands in the next arc: d ≈ −0.0455, 7.5625 × d² = 0.015625, plus 0.75 gives
    // 0.765625.
    if (ratio < 0.36363636363636365) return s * (ratio * ratio);
    if (ratio < 0.7272727272727273) {
        const double d = ratio - 0.5454545454545454;
        return s * (d * d) + 0.75;
    }
    if (ratio < 0.9090909090909091) {
        const double d = ratio - 0.8181818181818182;
        return s * (d * d) + 0.9375;
    }
    const double d = ratio - 0.9545454545454546;
    return s * (d * d) + 0.984375;
}

double Transitions::easeInOutBounce(double ratio) { return easeCombined(&easeInBounce, &easeOutBounce, ratio); }

double Transitions::easeOutInBounce(double ratio) { return easeCombined(&easeOutBounce, &easeInBounce, ratio); }

double Transitions::easeCombined(double (*startFunc)(double), double (*endFunc)(double), double ratio) {
    // With easeIn and easeOut, 0.25 gives 0.5 × easeIn(0.5) = 0.0625 and 0.75 gives 0.5 ×
    // easeOut(0.5) + 0.5 = 0.9375.
    if (ratio < 0.5) return 0.5 * startFunc(ratio + ratio);
    // Exactly 0.5 takes this branch; every built-in returns 0 at 0, so the halves meet at 0.5.
    return 0.5 * endFunc((ratio - 0.5) + (ratio - 0.5)) + 0.5;
}

}  // namespace engine::animation
