#pragma once
// Animates a single number and hands it to a target function on every update, with a named easing
// (looked up at every update), a start delay, integer rounding and start, update and completion
// callbacks. Not pooled: its owner constructs it, sets the values with animate, adds it to a
// juggler and may reuse it through reset. When it ends it dispatches "removeFromJuggler" and then
// calls onComplete (read after the event).

#include <string_view>

#include "engine/animation/TweenBase.h"
#include "lang/Function.h"

namespace engine::animation {

class TweenFunction : public TweenBase {
public:
    TweenFunction(const lang::Function& target, double time, std::string_view transition = "linear");
    ~TweenFunction() override;

    // Starts over: the target, the time (at least 0.0001 s), no delay, the easing name (checked at
    // the first update), no rounding or callbacks, start and end 0. Returns the function tween.
    TweenFunction* reset(const lang::Function& target, double time, std::string_view transition = "linear");
    // Sets the start and end values; ignored without a target.
    void animate(double startValue, double endValue);
    // Takes the function tween out of the current engine's juggler (Juggler::engineJuggler), then
    // drops the target, callbacks and arguments.
    void dispose();

    void advanceTime(double time) override;

    bool isComplete() const noexcept { return mCurrentTime >= mTotalTime; }
    const lang::Function& target() const noexcept { return mTarget; }
    bool roundToInt() const noexcept { return mRoundToInt; }
    void setRoundToInt(bool value) noexcept { mRoundToInt = value; }

protected:
    const lang::Function* animationTargetFunction() const override { return mTarget ? &mTarget : nullptr; }
    // Calls the target with the value at that progress, rounded when asked.
    void applyProgress(double progress) override;

private:
    lang::Function mTarget;
    double mStartValue;
    double mEndValue;
    bool mRoundToInt = false;
};

}  // namespace engine::animation
