/*
 * Fades a sound target's volume through one transform object that stays with the sound tween.
 * reset sets the target, the time and the easing, and makes the transform only the first time.
 * fadeTo or fadeFrom picks the volumes. Each update sets the transform's volume and assigns the
 * transform to the target. Pooling goes through fromPool and toPool on one static pool that every
 * sound tween shares. A juggler that drops the sound tween calls toPool through droppedByJuggler.
 */
#include "engine/animation/TweenSound.h"

#include <limits>

#include "lang/Error.h"

namespace engine::animation {

// Filled by toPool and emptied from the back by fromPool, so the most recently pooled sound tween
// is handed out first.
std::vector<lang::Ref<TweenSound>> TweenSound::sTweenPool;

TweenSound::TweenSound(const lang::Ref<lang::Object>& target, double time, std::string_view transition)
    : mVolumeStart(std::numeric_limits<double>::quiet_NaN()), mVolumeEnd(std::numeric_limits<double>::quiet_NaN()) {
    reset(target, time, transition);
}

TweenSound::~TweenSound() = default;

const lang::PropertyTable* TweenSound::propertyTable() const {
    // Built once on the first call, with no parent table, and shared by every sound tween. Its
    // only entry reads inPool.
    static const lang::PropertyTable table(nullptr, {lang::property<&TweenSound::inPool>("_inPool")});
    return &table;
}

TweenSound* TweenSound::reset(const lang::Ref<lang::Object>& target, double time, std::string_view transition) {
    mTarget = target;
    // A positive time is kept as it is. Zero or a negative time becomes 0.0001, so the ratio in
    // the base class never divides by zero.
    resetTiming(time <= 0.0 ? 0.0001 : time);
    mTransition.assign(transition);
    clearCallbacks();
    // Made only on the first reset. Later resets and pooling keep the same transform object.
    if (!mSoundTransform) mSoundTransform = lang::make<host::media::SoundTransform>(1.0, 0.0);
    return this;
}

host::media::SoundTransformTarget& TweenSound::soundTarget() const {
    // Both a null target and a target without a sound transform end in the null-reference error.
    auto* target = dynamic_cast<host::media::SoundTransformTarget*>(mTarget.get());
    if (!target) lang::throwNullReference();
    return *target;
}

void TweenSound::fadeTo(double endValue) {
    // Reads the volume when fadeTo is called, not when the delay ends. A delayed fade therefore
    // starts from the volume of that moment.
    mVolumeStart = soundTarget().soundTransform()->volume();
    mVolumeEnd = endValue;
}

void TweenSound::fadeFrom(double startValue, double endValue) {
    mVolumeStart = startValue;
    mVolumeEnd = endValue;
}

void TweenSound::advanceTime(double time) {
    // The completion first, while the juggler still holds the sound tween; the event then makes
    // the juggler drop and pool it.
    advanceSingleRun(time, Completion::CallbackThenRemove);
}

void TweenSound::applyProgress(double progress) {
    // Example: start 1, end 0 and progress 0.25 give a volume of 0.75. The transform is assigned
    // again at every update because the target keeps a copy of it.
    mSoundTransform->setVolume(mVolumeStart + progress * (mVolumeEnd - mVolumeStart));
    soundTarget().setSoundTransform(mSoundTransform);
}

lang::Ref<TweenSound> TweenSound::fromPool(const lang::Ref<lang::Object>& target, double time,
                                           std::string_view transition) {
    // Null when the pool is empty. In that case a new sound tween is made and reset by its
    // constructor.
    lang::Ref<TweenSound> tween = takeFromPool(sTweenPool);
    if (!tween) return lang::make<TweenSound>(target, time, transition);
    tween->reset(target, time, transition);
    return tween;
}

void TweenSound::toPool(TweenSound* tween) {
    // A null pointer is the null-reference error. A sound tween that is already pooled returns at
    // once, so the pool never holds it twice.
    if (!tween) lang::throwNullReference();
    if (tween->mInPool) return;
    // The array itself is emptied: whoever passed it sees it so.
    if (tween->mOnCompleteArgs) tween->mOnCompleteArgs->values().clear();
    tween->clearCallbacks();
    // Only the target is dropped here. Volumes, times and the transform stay until the next reset,
    // fadeTo or fadeFrom.
    tween->mTarget = nullptr;
    putInPool(sTweenPool, tween);
}

}  // namespace engine::animation
