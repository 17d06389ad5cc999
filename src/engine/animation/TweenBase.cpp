/*
 * Keeps the timing that every tween shares. The constructor leaves every time NaN until a
 * subclass's reset calls resetTiming. setDelay turns a delay into a negative current time.
 * advanceSingleRun steps that time, fires the start callback, eases the capped ratio through
 * Transitions by name, hands it to the subclass's applyProgress and fires the update callback. On
 * the step that reaches the total time it finishes with the completion callback and the
 * "removeFromJuggler" event, in the order the subclass asks for.
 */
#include "engine/animation/TweenBase.h"

#include <algorithm>
#include <limits>

#include "engine/animation/Transitions.h"
#include "engine/animation/invokeCallback.h"
#include "engine/events/Event.h"

namespace engine::animation {

TweenBase::TweenBase()
    : mTotalTime(std::numeric_limits<double>::quiet_NaN()),
      mCurrentTime(std::numeric_limits<double>::quiet_NaN()),
      mDelay(std::numeric_limits<double>::quiet_NaN()) {}

TweenBase::~TweenBase() = default;

void TweenBase::setDelay(double value) noexcept {
    // The delay is held inside the current time as an offset below zero. Example: current 0 with
    // delay 0, then setDelay(2), gives current -2, so two seconds pass before the run starts. A
    // later setDelay(0.5) moves it to -0.5.
    mCurrentTime = mCurrentTime + mDelay - value;
    mDelay = value;
}

void TweenBase::resetTiming(double totalTime) noexcept {
    mCurrentTime = 0.0;
    mTotalTime = totalTime;
    mDelay = 0.0;
}

void TweenBase::clearCallbacks() noexcept {
    mOnStart = nullptr;
    mOnUpdate = nullptr;
    mOnComplete = nullptr;
    mOnStartArgs = nullptr;
    mOnUpdateArgs = nullptr;
    mOnCompleteArgs = nullptr;
}

void TweenBase::advanceSingleRun(double time, Completion order) {
    // A zero step does nothing at all, not even the update callback.
    if (time == 0.0) return;
    const double previousTime = mCurrentTime;
    mCurrentTime += time;
    // While still in the delay nothing happens. Once an earlier step has reached the total time,
    // later steps only grow the current time.
    if (mCurrentTime < 0.0 || previousTime >= mTotalTime) return;

    // Fires on the step that crosses zero. Without a delay the first non-zero step has a previous
    // time of 0, so start fires then. Afterwards the previous time is above 0 and start does not
    // fire again.
    if (mOnStart && previousTime <= 0.0 && mCurrentTime >= 0.0) invokeCallback(mOnStart, mOnStartArgs);

    // Capped at 1. Example: total 2 and current 0.5 give 0.25; current 2.5 gives 1.
    const double ratio = std::min(mTotalTime, mCurrentTime) / mTotalTime;
    // An unknown name gives a null function here, whose call is the null-reference error.
    applyProgress(Transitions::getTransition(mTransition)(ratio).toNumber());

    if (mOnUpdate) invokeCallback(mOnUpdate, mOnUpdateArgs);

    // True only on the step that crosses the total, so the completion runs once per run.
    if (previousTime < mTotalTime && mCurrentTime >= mTotalTime) {
        // The callback is read when its turn comes: a listener of the event that replaced it
        // changes what is called.
        if (order == Completion::CallbackThenRemove && mOnComplete) invokeCallback(mOnComplete, mOnCompleteArgs);
        dispatchEventWith(events::Event::REMOVE_FROM_JUGGLER);
        if (order == Completion::RemoveThenCallback && mOnComplete) invokeCallback(mOnComplete, mOnCompleteArgs);
    }
}

}  // namespace engine::animation
