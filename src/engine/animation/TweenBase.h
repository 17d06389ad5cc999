#pragma once
// What every tween shares: a total and a current time, a start delay that moves the current time,
// the easing's name, and start, update and completion callbacks with their argument arrays. Each
// tween applies the eased progress to its own target (applyProgress).
//
// A tween that runs once (no repeats) advances with advanceSingleRun; the pooled ones keep their
// own pool and use takeFromPool/putInPool for the bookkeeping every pool needs.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/animation/IAnimatable.h"
#include "engine/events/EventDispatcher.h"
#include "lang/Function.h"
#include "lang/Object.h"
#include "lang/Value.h"

namespace engine::animation {

class TweenBase : public events::EventDispatcher, public IAnimatable {
public:
    ~TweenBase() override;

    // The easing's name.
    const std::string& transition() const noexcept { return mTransition; }
    double totalTime() const noexcept { return mTotalTime; }
    double currentTime() const noexcept { return mCurrentTime; }
    double delay() const noexcept { return mDelay; }
    // Moves the current time by the change of the delay.
    void setDelay(double value) noexcept;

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
    // Which comes first when a single run ends: the completion callback or "removeFromJuggler".
    enum class Completion : std::uint8_t { RemoveThenCallback, CallbackThenRemove };

    // Every time NaN until the tween's own reset sets it.
    TweenBase();

    // The eased progress (usually 0..1, beyond for an overshooting easing) applied to the target.
    virtual void applyProgress(double progress) = 0;

    // Current time and delay 0, the given total time (already at its minimum).
    void resetTiming(double totalTime) noexcept;
    // Drops the start, update and completion callbacks and their argument arrays.
    void clearCallbacks() noexcept;

    // One run without repeats: the start callback when the delay ends, the progress through the
    // easing looked up by name (an unknown name is the null-reference error), the update callback,
    // and at the end the completion in the given order. Time past the end is ignored.
    void advanceSingleRun(double time, Completion order);

    // The most recently pooled tween, marked as out of the pool, or null when the pool is empty.
    template <class T>
    static lang::Ref<T> takeFromPool(std::vector<lang::Ref<T>>& pool) {
        if (pool.empty()) return nullptr;
        lang::Ref<T> tween = std::move(pool.back());
        pool.pop_back();
        tween->mInPool = false;
        return tween;
    }
    // Drops every listener, marks the tween as pooled and pools it.
    template <class T>
    static void putInPool(std::vector<lang::Ref<T>>& pool, T* tween) {
        tween->removeEventListeners();
        tween->mInPool = true;
        pool.emplace_back(tween);
    }

    std::string mTransition;
    lang::Function mOnStart, mOnUpdate, mOnComplete;
    lang::Ref<lang::Array> mOnStartArgs, mOnUpdateArgs, mOnCompleteArgs;
    double mTotalTime;
    double mCurrentTime;
    double mDelay;
    bool mInPool = false;
};

}  // namespace engine::animation
