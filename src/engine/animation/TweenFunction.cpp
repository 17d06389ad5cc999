#include "engine/animation/TweenFunction.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/animation/Juggler.h"
#include "engine/animation/Transitions.h"
#include "engine/animation/invokeCallback.h"
#include "engine/events/Event.h"

namespace engine::animation {

TweenFunction::TweenFunction(const lang::Function& target, double time, std::string_view transition)
    : mStartValue(std::numeric_limits<double>::quiet_NaN()),
      mEndValue(std::numeric_limits<double>::quiet_NaN()),
      mTotalTime(std::numeric_limits<double>::quiet_NaN()),
      mCurrentTime(std::numeric_limits<double>::quiet_NaN()),
      mDelay(std::numeric_limits<double>::quiet_NaN()) {
    reset(target, time, transition);
}

TweenFunction::~TweenFunction() = default;

TweenFunction* TweenFunction::reset(const lang::Function& target, double time, std::string_view transition) {
    mTarget = target;
    mCurrentTime = 0.0;
    mTotalTime = std::max(0.0001, time);
    mDelay = 0.0;
    mTransition.assign(transition);
    mRoundToInt = false;
    mOnStart = nullptr;
    mOnUpdate = nullptr;
    mOnComplete = nullptr;
    mOnStartArgs = nullptr;
    mOnUpdateArgs = nullptr;
    mOnCompleteArgs = nullptr;
    mStartValue = 0.0;
    mEndValue = 0.0;
    return this;
}

void TweenFunction::animate(double startValue, double endValue) {
    if (!mTarget) return;
    mStartValue = startValue;
    mEndValue = endValue;
}

void TweenFunction::dispose() {
    if (Juggler* juggler = Juggler::engineJuggler()) juggler->remove(this);
    mTarget = nullptr;
    mOnStart = nullptr;
    mOnUpdate = nullptr;
    mOnComplete = nullptr;
    mOnStartArgs = nullptr;
    mOnUpdateArgs = nullptr;
    mOnCompleteArgs = nullptr;
}

void TweenFunction::setDelay(double value) noexcept {
    mCurrentTime = mCurrentTime + mDelay - value;
    mDelay = value;
}

void TweenFunction::advanceTime(double time) {
    if (time == 0.0) return;
    const double previousTime = mCurrentTime;
    mCurrentTime += time;
    if (mCurrentTime < 0.0 || previousTime >= mTotalTime) return;

    if (mOnStart && previousTime <= 0.0 && mCurrentTime >= 0.0) invokeCallback(mOnStart, mOnStartArgs);

    const double ratio = std::min(mTotalTime, mCurrentTime) / mTotalTime;
    // An unknown name gives a null function here, whose call is the null-reference error.
    const double progress = Transitions::getTransition(mTransition)(ratio).toNumber();
    double value = mStartValue + (mEndValue - mStartValue) * progress;
    if (mRoundToInt) value = std::floor(value + 0.5);  // a half rounds up
    mTarget(value);

    if (mOnUpdate) invokeCallback(mOnUpdate, mOnUpdateArgs);

    if (previousTime < mTotalTime && mCurrentTime >= mTotalTime) {
        dispatchEventWith(events::Event::REMOVE_FROM_JUGGLER);
        // Read after the event: a listener that replaced the callback changes what is called.
        if (mOnComplete) invokeCallback(mOnComplete, mOnCompleteArgs);
    }
}

}  // namespace engine::animation
