/*
 * Hands an eased number to a target function. The constructor and reset set the target, the time
 * and the easing name. animate sets the two end values. advanceTime runs the base class's single
 * run with "removeFromJuggler" before onComplete. Each update goes through applyProgress, which
 * interpolates between the values and calls the target.
 */
#include "engine/animation/TweenFunction.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/animation/Juggler.h"

namespace engine::animation {

TweenFunction::TweenFunction(const lang::Function& target, double time, std::string_view transition)
    : mStartValue(std::numeric_limits<double>::quiet_NaN()), mEndValue(std::numeric_limits<double>::quiet_NaN()) {
    reset(target, time, transition);
}

TweenFunction::~TweenFunction() = default;

TweenFunction* TweenFunction::reset(const lang::Function& target, double time, std::string_view transition) {
    mTarget = target;
    // The minimum of 0.0001 keeps the base class's ratio from dividing by zero or by a negative
    // total.
    resetTiming(std::max(0.0001, time));
    mTransition.assign(transition);
    mRoundToInt = false;
    clearCallbacks();
    // A tween that is never animated calls its target with 0 at every update.
    mStartValue = 0.0;
    mEndValue = 0.0;
    return this;
}

void TweenFunction::animate(double startValue, double endValue) {
    // Without a target the values keep what reset or an earlier animate left.
    if (!mTarget) return;
    mStartValue = startValue;
    mEndValue = endValue;
}

void TweenFunction::dispose() {
    // Leaves the juggler first, while the target is still set, and only then clears it.
    if (Juggler* juggler = Juggler::engineJuggler()) juggler->remove(this);
    mTarget = nullptr;
    clearCallbacks();
}

void TweenFunction::advanceTime(double time) { advanceSingleRun(time, Completion::RemoveThenCallback); }

void TweenFunction::applyProgress(double progress) {
    // Example: start 10, end 20 and progress 0.25 give 12.5, which rounds to 13. An overshooting
    // easing (progress above 1) goes past the end value.
    double value = mStartValue + (mEndValue - mStartValue) * progress;
    // Because of the +0.5 before floor, -2.5 becomes floor(-2.0) = -2.
    if (mRoundToInt) value = std::floor(value + 0.5);  // a half rounds up
    mTarget(value);
}

}  // namespace engine::animation
