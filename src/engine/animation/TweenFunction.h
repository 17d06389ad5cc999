#pragma once
// Animates a single number and hands it to a target function on every update, with a named easing
// (looked up at every update), a start delay, integer rounding and start, update and completion
// callbacks. Not pooled: its owner constructs it, sets the values with animate, adds it to a
// juggler and may reuse it through reset. When it ends it dispatches "removeFromJuggler" and then
// calls onComplete (read after the event).

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/animation/IAnimatable.h"
#include "engine/events/EventDispatcher.h"
#include "lang/Function.h"
#include "lang/Object.h"
#include "lang/Value.h"

namespace engine::animation {

class TweenFunction : public events::EventDispatcher, public IAnimatable {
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
    const std::string& transition() const noexcept { return mTransition; }
    double totalTime() const noexcept { return mTotalTime; }
    double currentTime() const noexcept { return mCurrentTime; }
    double delay() const noexcept { return mDelay; }
    // Moves the current time by the change of the delay.
    void setDelay(double value) noexcept;
    bool roundToInt() const noexcept { return mRoundToInt; }
    void setRoundToInt(bool value) noexcept { mRoundToInt = value; }

    const lang::Function& onStart() const noexcept { return mOnStart; }
    void setOnStart(lang::Function f) noexcept { mOnStart = std::move(f); }
    const lang::Function& onUpdate() const noexcept { return mOnUpdate; }
    void setOnUpdate(lang::Function f) noexcept { mOnUpdate = std::move(f); }
    const lang::Function& onComplete() const noexcept { return mOnComplete; }
    void setOnComplete(lang::Function f) noexcept { mOnComplete = std::move(f); }
    const lang::Ref<lang::Array>& onStartArgs() const noexcept { return mOnStartArgs; }
    void setOnStartArgs(lang::Ref<lang::Array> a) noexcept { mOnStartArgs = std::move(a); }
    const lang::Ref<lang::Array>& onUpdateArgs() const noexcept { return mOnUpdateArgs; }
    void setOnUpdateArgs(lang::Ref<lang::Array> a) noexcept { mOnUpdateArgs = std::move(a); }
    const lang::Ref<lang::Array>& onCompleteArgs() const noexcept { return mOnCompleteArgs; }
    void setOnCompleteArgs(lang::Ref<lang::Array> a) noexcept { mOnCompleteArgs = std::move(a); }

protected:
    const lang::Function* animationTargetFunction() const override { return mTarget ? &mTarget : nullptr; }

private:
    lang::Function mTarget;
    std::string mTransition;
    double mStartValue;
    double mEndValue;
    lang::Function mOnStart, mOnUpdate, mOnComplete;
    lang::Ref<lang::Array> mOnStartArgs, mOnUpdateArgs, mOnCompleteArgs;
    double mTotalTime;
    double mCurrentTime;
    double mDelay;
    bool mRoundToInt = false;
};

}  // namespace engine::animation
