#pragma once
// Fades the volume of anything whose sound a transform controls (a sound channel) from a start to
// an end volume over a given time, shaped by a named easing (looked up at every update), with a
// start delay and start, update and completion callbacks; no repeats or chaining.
//
// At its end it first calls onComplete, then dispatches "removeFromJuggler": the completion runs
// while the sound tween is still in its juggler, which then drops it and returns it to the pool
// (droppedByJuggler). Juggler::removeTweens of its target pools it too, without the completion.
//
// One transform object per sound tween, made once and kept across reset and pooling: every
// update sets its volume and assigns it to the target, which copies it. reset keeps the start and
// end volumes of an earlier fade until fadeTo or fadeFrom sets new ones.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/IAnimatable.h"
#include "engine/events/EventDispatcher.h"
#include "host/media/SoundTransform.h"
#include "lang/Function.h"
#include "lang/Object.h"
#include "lang/Properties.h"
#include "lang/Value.h"

namespace engine::animation {

class TweenSound : public events::EventDispatcher, public IAnimatable {
public:
    // The target must have a sound transform (host::media::SoundTransformTarget) by the time the
    // tween reads or sets it; anything else is the null-reference error then.
    TweenSound(const lang::Ref<lang::Object>& target, double time, std::string_view transition = "linear");
    ~TweenSound() override;

    // Target, time (0 or less becomes 0.0001 s), easing name (not checked here), current time and
    // delay 0, no callbacks or argument arrays. Returns the sound tween.
    TweenSound* reset(const lang::Ref<lang::Object>& target, double time, std::string_view transition = "linear");
    // From the target's present volume to `endValue`.
    void fadeTo(double endValue);
    void fadeFrom(double startValue, double endValue);

    void advanceTime(double time) override;

    bool isComplete() const noexcept { return mCurrentTime >= mTotalTime; }
    const lang::Ref<lang::Object>& target() const noexcept { return mTarget; }
    const std::string& transition() const noexcept { return mTransition; }
    double totalTime() const noexcept { return mTotalTime; }
    // Keeps growing after the end.
    double currentTime() const noexcept { return mCurrentTime; }
    double delay() const noexcept { return mDelay; }
    // Moves the current time by the change of the delay.
    void setDelay(double value) noexcept;
    double volumeStart() const noexcept { return mVolumeStart; }
    double volumeEnd() const noexcept { return mVolumeEnd; }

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

    // engine_internal: the most recently pooled sound tween after reset, or a new one.
    static lang::Ref<TweenSound> fromPool(const lang::Ref<lang::Object>& target, double time,
                                          std::string_view transition = "linear");
    // engine_internal: drops the callbacks, empties the completion argument array itself (its
    // owner sees it empty), drops the argument arrays, the target and every listener, and pools
    // the sound tween. Volumes, times and the transform stay. One already pooled is left alone.
    static void toPool(TweenSound* tween);
    static std::size_t poolSize() noexcept { return sTweenPool.size(); }
    // Empties the pool (tests).
    static void resetPool() { sTweenPool.clear(); }
    bool inPool() const noexcept { return mInPool; }

    // "_inPool", for the juggler's report.
    const lang::PropertyTable* propertyTable() const override;

protected:
    lang::Object* animationTarget() const override { return mTarget.get(); }
    void droppedByJuggler() override { toPool(this); }

private:
    // The target as something with a sound transform; the null-reference error otherwise.
    host::media::SoundTransformTarget& soundTarget() const;

    lang::Ref<lang::Object> mTarget;
    std::string mTransition;
    double mVolumeStart;
    double mVolumeEnd;
    lang::Ref<host::media::SoundTransform> mSoundTransform;
    lang::Function mOnStart, mOnUpdate, mOnComplete;
    lang::Ref<lang::Array> mOnStartArgs, mOnUpdateArgs, mOnCompleteArgs;
    double mTotalTime;
    double mCurrentTime;
    double mDelay;
    bool mInPool = false;

    static std::vector<lang::Ref<TweenSound>> sTweenPool;
};

}  // namespace engine::animation
