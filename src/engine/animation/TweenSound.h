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
#include <string_view>
#include <vector>

#include "engine/animation/TweenBase.h"
#include "host/media/SoundTransform.h"
#include "lang/Object.h"
#include "lang/Properties.h"

namespace engine::animation {

class TweenSound : public TweenBase {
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

    // The current time keeps growing after the end.
    bool isComplete() const noexcept { return mCurrentTime >= mTotalTime; }
    const lang::Ref<lang::Object>& target() const noexcept { return mTarget; }
    double volumeStart() const noexcept { return mVolumeStart; }
    double volumeEnd() const noexcept { return mVolumeEnd; }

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
    // Sets the transform's volume at that progress and assigns the transform to the target.
    void applyProgress(double progress) override;

private:
    // The target as something with a sound transform; the null-reference error otherwise.
    host::media::SoundTransformTarget& soundTarget() const;

    lang::Ref<lang::Object> mTarget;
    double mVolumeStart;
    double mVolumeEnd;
    lang::Ref<host::media::SoundTransform> mSoundTransform;

    static std::vector<lang::Ref<TweenSound>> sTweenPool;
};

}  // namespace engine::animation
