#include "engine/animation/TweenSound.h"

#include <algorithm>
#include <limits>

#include "engine/animation/Transitions.h"
#include "engine/animation/invokeCallback.h"
#include "engine/events/Event.h"
#include "lang/Error.h"

namespace engine::animation {

std::vector<lang::Ref<TweenSound>> TweenSound::sTweenPool;

TweenSound::TweenSound(const lang::Ref<lang::Object>& target, double time, std::string_view transition)
    : mVolumeStart(std::numeric_limits<double>::quiet_NaN()),
      mVolumeEnd(std::numeric_limits<double>::quiet_NaN()),
      mTotalTime(std::numeric_limits<double>::quiet_NaN()),
      mCurrentTime(std::numeric_limits<double>::quiet_NaN()),
      mDelay(std::numeric_limits<double>::quiet_NaN()) {
    reset(target, time, transition);
}

TweenSound::~TweenSound() = default;

const lang::PropertyTable* TweenSound::propertyTable() const {
    static const lang::PropertyTable table(nullptr, {lang::property<&TweenSound::inPool>("_inPool")});
    return &table;
}

TweenSound* TweenSound::reset(const lang::Ref<lang::Object>& target, double time, std::string_view transition) {
    mTarget = target;
    mCurrentTime = 0.0;
    mTotalTime = time <= 0.0 ? 0.0001 : time;
    mDelay = 0.0;
    mTransition.assign(transition);
    mOnStart = nullptr;
    mOnUpdate = nullptr;
    mOnComplete = nullptr;
    mOnStartArgs = nullptr;
    mOnUpdateArgs = nullptr;
    mOnCompleteArgs = nullptr;
    if (!mSoundTransform) mSoundTransform = lang::make<host::media::SoundTransform>(1.0, 0.0);
    return this;
}

host::media::SoundTransformTarget& TweenSound::soundTarget() const {
    auto* target = dynamic_cast<host::media::SoundTransformTarget*>(mTarget.get());
    if (!target) lang::throwNullReference();
    return *target;
}

void TweenSound::fadeTo(double endValue) {
    mVolumeStart = soundTarget().soundTransform()->volume();
    mVolumeEnd = endValue;
}

void TweenSound::fadeFrom(double startValue, double endValue) {
    mVolumeStart = startValue;
    mVolumeEnd = endValue;
}

void TweenSound::setDelay(double value) noexcept {
    mCurrentTime = mCurrentTime + mDelay - value;
    mDelay = value;
}

void TweenSound::advanceTime(double time) {
    if (time == 0.0) return;
    const double previousTime = mCurrentTime;
    mCurrentTime += time;
    if (mCurrentTime < 0.0 || previousTime >= mTotalTime) return;

    if (mOnStart && previousTime <= 0.0 && mCurrentTime >= 0.0) invokeCallback(mOnStart, mOnStartArgs);

    const double ratio = std::min(mTotalTime, mCurrentTime) / mTotalTime;
    // An unknown name gives a null function here, whose call is the null-reference error.
    const double progress = Transitions::getTransition(mTransition)(ratio).toNumber();
    mSoundTransform->setVolume(mVolumeStart + progress * (mVolumeEnd - mVolumeStart));
    soundTarget().setSoundTransform(mSoundTransform);

    if (mOnUpdate) invokeCallback(mOnUpdate, mOnUpdateArgs);

    if (previousTime < mTotalTime && mCurrentTime >= mTotalTime) {
        // The completion first, while the juggler still holds the sound tween; the event then
        // makes the juggler drop and pool it.
        if (mOnComplete) invokeCallback(mOnComplete, mOnCompleteArgs);
        dispatchEventWith(events::Event::REMOVE_FROM_JUGGLER);
    }
}

lang::Ref<TweenSound> TweenSound::fromPool(const lang::Ref<lang::Object>& target, double time,
                                           std::string_view transition) {
    if (sTweenPool.empty()) return lang::make<TweenSound>(target, time, transition);
    lang::Ref<TweenSound> tween = std::move(sTweenPool.back());
    sTweenPool.pop_back();
    tween->mInPool = false;
    tween->reset(target, time, transition);
    return tween;
}

void TweenSound::toPool(TweenSound* tween) {
    if (!tween) lang::throwNullReference();
    if (tween->mInPool) return;
    tween->mOnStart = nullptr;
    tween->mOnUpdate = nullptr;
    tween->mOnComplete = nullptr;
    // The array itself is emptied: whoever passed it sees it so.
    if (tween->mOnCompleteArgs) tween->mOnCompleteArgs->values().clear();
    tween->mOnStartArgs = nullptr;
    tween->mOnUpdateArgs = nullptr;
    tween->mOnCompleteArgs = nullptr;
    tween->mTarget = nullptr;
    tween->removeEventListeners();
    tween->mInPool = true;
    sTweenPool.emplace_back(tween);
}

}  // namespace engine::animation
