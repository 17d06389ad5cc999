#pragma once
// Changes numeric properties of an object from their current values to given end values over a
// given time, shaped by an easing (Transitions). Supports a start delay, repeats with a pause
// between cycles, every second cycle backwards, rounding to integers, colour ("...color..." or
// "...Color...") and angle ("name#rad", "name#deg") properties, callbacks at start, update, repeat
// and completion, and a next tween that the juggler adds when this one completes.
//
// Properties are reached through the target's lang::PropertyTable; an unknown name is the argument
// error "Invalid property: " when it is animated. Start values are read at the first update, so a
// delayed tween starts from what the target holds when the delay ends.
//
// When its last cycle ends the tween dispatches "removeFromJuggler" and only then runs its
// onComplete, with the callback and arguments it had before the event (listeners may pool or reset
// the tween meanwhile). After that it touches nothing of itself, so a completion callback may take
// this very tween from the pool again and start it afresh. Tweens are pooled (fromPool/toPool).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/TweenBase.h"
#include "lang/Function.h"
#include "lang/Object.h"
#include "lang/Properties.h"
#include "lang/Value.h"

namespace engine::animation {

class TweenProperty;

class Tween : public TweenBase {
public:
    // Separates a property name from its hint: "rotation#deg".
    static constexpr const char* HINT_MARKER = "#";

    Tween(const lang::Ref<lang::Object>& target, double time, std::string_view transition = "linear");
    Tween(const lang::Ref<lang::Object>& target, double time, const lang::Function& transitionFunc);
    ~Tween() override;

    // Makes the tween as new: target, time (0 or less becomes 0.0001 s), no delay, callbacks,
    // repeats, reverse, rounding, next tween or properties, and the easing by name ("Invalid
    // transiton: " for an unknown name) or as a function (a null function is the argument error
    // "Transition must be either a string or a function"). Returns the tween.
    Tween* reset(const lang::Ref<lang::Object>& target, double time, std::string_view transition = "linear");
    Tween* reset(const lang::Ref<lang::Object>& target, double time, const lang::Function& transitionFunc);

    // Animates the property (with an optional "#hint") towards endValue. Does nothing without a
    // target. The property must be a writable property of the target's table.
    void animate(std::string_view property, double endValue);
    void moveTo(double x, double y);
    void scaleTo(double factor);
    void fadeTo(double alpha);
    // type "rad" or "deg": the angle takes the shorter way round.
    void rotateTo(double angle, std::string_view type = "rad");

    void advanceTime(double time) override;

    // The end value of the first entry of that name (without hint); the argument error
    // "The property '<name>' is not animated" when there is none.
    double getEndValue(std::string_view property) const;

    bool isComplete() const noexcept { return mCurrentTime >= mTotalTime && isLastCycle(); }
    const lang::Ref<lang::Object>& target() const noexcept { return mTarget; }
    // transition() is the easing's name, "custom" when a function was set directly.
    void setTransition(std::string_view name);
    const lang::Function& transitionFunc() const noexcept { return mTransitionFunc; }
    void setTransitionFunc(const lang::Function& func);
    // The last eased value (not the linear ratio).
    double progress() const noexcept { return mProgress; }
    // Remaining cycles: 0 repeats endlessly, 1 means this is the last cycle.
    std::int32_t repeatCount() const noexcept { return mRepeatCount; }
    void setRepeatCount(std::int32_t value) noexcept { mRepeatCount = value; }
    double repeatDelay() const noexcept { return mRepeatDelay; }
    void setRepeatDelay(double value) noexcept { mRepeatDelay = value; }
    bool reverse() const noexcept { return mReverse; }
    void setReverse(bool value) noexcept { mReverse = value; }
    bool roundToInt() const noexcept { return mRoundToInt; }
    void setRoundToInt(bool value) noexcept { mRoundToInt = value; }

    const lang::Function& onRepeat() const noexcept { return mOnRepeat; }
    void setOnRepeat(lang::Function f) noexcept { mOnRepeat = std::move(f); }
    const lang::Ref<lang::Array>& onRepeatArgs() const noexcept { return mOnRepeatArgs; }
    void setOnRepeatArgs(lang::Ref<lang::Array> a) noexcept { mOnRepeatArgs = std::move(a); }
    const lang::Ref<Tween>& nextTween() const noexcept { return mNextTween; }
    void setNextTween(lang::Ref<Tween> t) noexcept { mNextTween = std::move(t); }

    // Assigns the tween member the entry names (delay, repeatCount, repeatDelay, reverse,
    // roundToInt, transition, transitionFunc, the callbacks and their argument arrays, nextTween,
    // cursor), as the juggler's property lists do. False when no tween member has that name. A
    // read-only member or a method is the reference error; a value of the wrong kind (a function
    // for a number, a non-array for arguments) the type error.
    bool setMember(const TweenProperty& property);

    // "rgb" for a name containing "color" or "Color" (whatever follows), else the text after the
    // first "#", or none.
    static std::optional<std::string_view> getPropertyHint(std::string_view property);
    // The text before the first "#", or the whole text.
    static std::string_view getPropertyName(std::string_view property);

    // engine_internal: the most recently pooled tween after reset, or a new one.
    static lang::Ref<Tween> fromPool(const lang::Ref<lang::Object>& target, double time,
                                     std::string_view transition = "linear");
    static lang::Ref<Tween> fromPool(const lang::Ref<lang::Object>& target, double time,
                                     const lang::Function& transitionFunc);
    // engine_internal: drops target, callbacks, arguments, easing function and every listener and
    // pools the tween. A tween already in the pool is left alone (never handed out twice).
    static void toPool(Tween* tween);
    static std::size_t poolSize() noexcept;
    // Empties the pool (tests).
    static void resetPool();

protected:
    lang::Object* animationTarget() const override { return mTarget.get(); }
    // Keeps the progress and sets every animated property of the target to its value there.
    void applyProgress(double progress) override;

private:
    // 1 or a negative count: the current cycle is the last one.
    bool isLastCycle() const noexcept { return mRepeatCount == 1 || mRepeatCount < 0; }
    enum class UpdateKind : std::uint8_t { Standard, Rgb, Rad, Deg };
    struct Entry {
        const lang::PropertyAccessor* accessor;  // from the target's table; its name has no hint
        UpdateKind update;
        double startValue;  // NaN until read from the target
        double endValue;
    };

    void resetFields(const lang::Ref<lang::Object>& target, double time);
    UpdateKind getUpdateFuncFromProperty(std::string_view property) const;
    void updateStandard(const lang::PropertyAccessor& property, double startValue, double endValue);
    void updateRgb(const lang::PropertyAccessor& property, double startValue, double endValue);
    void updateAngle(double halfTurn, const lang::PropertyAccessor& property, double startValue, double endValue);

    lang::Ref<lang::Object> mTarget;
    lang::Function mTransitionFunc;
    std::vector<Entry> mEntries;
    lang::Function mOnRepeat;
    lang::Ref<lang::Array> mOnRepeatArgs;
    double mProgress;
    bool mRoundToInt = false;
    lang::Ref<Tween> mNextTween;
    std::int32_t mRepeatCount = 1;
    double mRepeatDelay;
    bool mReverse = false;
    std::int32_t mCurrentCycle = -1;

    static std::vector<lang::Ref<Tween>> sTweenPool;
};

}  // namespace engine::animation
