#include "engine/animation/Tween.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "engine/animation/Transitions.h"
#include "engine/animation/TweenProperty.h"
#include "engine/animation/invokeCallback.h"
#include "engine/events/Event.h"
#include "host/trace.h"
#include "lang/Error.h"
#include "lang/Number.h"

namespace engine::animation {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMinTime = 0.0001;

// The runtime's Math.round: a half rounds up.
double roundHalfUp(double value) { return std::floor(value + 0.5); }

[[noreturn]] void throwCoercion(std::string_view member) {
    throw lang::TypeError("Type Coercion failed: cannot convert the value given for " + std::string(member) + ".",
                          1034);
}

lang::Function functionOf(const TweenProperty& p) {
    if (p.isFunction()) return p.function();
    if (p.value().isNull()) return lang::Function();
    throwCoercion(p.name());
}

lang::Ref<lang::Array> arrayOf(const TweenProperty& p) {
    if (p.isFunction()) throwCoercion(p.name());
    if (p.value().isNull()) return nullptr;
    lang::Ref<lang::Array> array = p.value().array();
    if (!array) throwCoercion(p.name());
    return array;
}

const lang::Value& valueOf(const TweenProperty& p) {
    if (p.isFunction()) throwCoercion(p.name());
    return p.value();
}

}  // namespace

std::vector<lang::Ref<Tween>> Tween::sTweenPool;

Tween::Tween(const lang::Ref<lang::Object>& target, double time, std::string_view transition)
    : mProgress(kNaN), mRepeatDelay(kNaN) {
    reset(target, time, transition);
}

Tween::Tween(const lang::Ref<lang::Object>& target, double time, const lang::Function& transitionFunc)
    : mProgress(kNaN), mRepeatDelay(kNaN) {
    reset(target, time, transitionFunc);
}

Tween::~Tween() = default;

void Tween::resetFields(const lang::Ref<lang::Object>& target, double time) {
    mTarget = target;
    resetTiming(time <= 0.0 ? kMinTime : time);
    mProgress = 0.0;
    mRepeatDelay = 0.0;
    clearCallbacks();
    mOnRepeat = nullptr;
    mOnRepeatArgs = nullptr;
    mReverse = false;
    mRoundToInt = false;
    mRepeatCount = 1;
    mCurrentCycle = -1;
    mNextTween = nullptr;
    // Emptied before the easing is set, not after: the entries hold accessors of the old target's
    // class, which must never be applied to a new target when the easing turns out invalid.
    mEntries.clear();
}

Tween* Tween::reset(const lang::Ref<lang::Object>& target, double time, std::string_view transition) {
    resetFields(target, time);
    setTransition(transition);
    return this;
}

Tween* Tween::reset(const lang::Ref<lang::Object>& target, double time, const lang::Function& transitionFunc) {
    resetFields(target, time);
    if (!transitionFunc) throw lang::ArgumentError("Transition must be either a string or a function");
    setTransitionFunc(transitionFunc);
    return this;
}

void Tween::animate(std::string_view property, double endValue) {
    if (!mTarget) return;
    const UpdateKind update = getUpdateFuncFromProperty(property);
    const std::string_view name = getPropertyName(property);
    const lang::PropertyTable* table = mTarget->propertyTable();
    if (!table) throw lang::ArgumentError("Invalid property: " + std::string(name));
    const lang::PropertyAccessor& accessor = table->require(name);
    if (!accessor.set) {
        throw lang::ReferenceError("Illegal write to read-only property " + std::string(name) + ".", 1074);
    }
    mEntries.push_back(Entry{&accessor, update, kNaN, endValue});
}

void Tween::moveTo(double x, double y) {
    animate("x", x);
    animate("y", y);
}

void Tween::scaleTo(double factor) {
    animate("scaleX", factor);
    animate("scaleY", factor);
}

void Tween::fadeTo(double alpha) { animate("alpha", alpha); }

void Tween::rotateTo(double angle, std::string_view type) {
    std::string property = "rotation";
    property += HINT_MARKER;
    property += type;
    animate(property, angle);
}

void Tween::advanceTime(double time) {
    // A surplus beyond the end of a cycle runs on into the next cycle. That is a loop rather than a
    // call of advanceTime on itself: a very short tween that repeats endlessly would otherwise nest
    // one call per cycle contained in a single frame, thousands deep.
    for (;;) {
        // A negative count is a last cycle like 1: a completed tween must ignore further time,
        // or the surplus of every advance would re-run the finished cycle without end.
        if (time == 0.0 || (isLastCycle() && mCurrentTime == mTotalTime)) return;

        const double previousTime = mCurrentTime;
        const double restTime = mTotalTime - previousTime;
        const double carryOverTime = restTime < time ? time - restTime : 0.0;

        mCurrentTime += time;
        if (mCurrentTime <= 0.0) return;  // still in a delay
        if (mCurrentTime > mTotalTime) mCurrentTime = mTotalTime;

        if (mCurrentCycle < 0 && previousTime <= 0.0 && mCurrentTime > 0.0) {
            ++mCurrentCycle;
            if (mOnStart) invokeCallback(mOnStart, mOnStartArgs);
        }

        const double ratio = mCurrentTime / mTotalTime;
        const bool reversed = mReverse && (mCurrentCycle % 2 == 1);
        applyProgress(mTransitionFunc(reversed ? 1.0 - ratio : ratio).toNumber());

        if (mOnUpdate) invokeCallback(mOnUpdate, mOnUpdateArgs);

        if (previousTime < mTotalTime && mCurrentTime >= mTotalTime) {
            if (mRepeatCount == 0 || mRepeatCount > 1) {
                ++mCurrentCycle;
                mCurrentTime = -mRepeatDelay;
                if (mRepeatCount > 1) --mRepeatCount;
                if (mOnRepeat) invokeCallback(mOnRepeat, mOnRepeatArgs);
            } else {
                // Kept aside: the juggler's listeners pool the tween, which clears both.
                const lang::Function onComplete = mOnComplete;
                const lang::Ref<lang::Array> onCompleteArgs = mOnCompleteArgs;
                dispatchEventWith(events::Event::REMOVE_FROM_JUGGLER);
                if (onComplete) invokeCallback(onComplete, onCompleteArgs);
                // The tween may be back in use now (taken from the pool by the callback): any
                // surplus belonged to the finished run and is dropped, as a completed tween
                // ignores further time.
                return;
            }
        }

        if (carryOverTime == 0.0 || std::isnan(carryOverTime)) return;
        time = carryOverTime;
    }
}

void Tween::applyProgress(double progress) {
    mProgress = progress;
    for (std::size_t i = 0; i < mEntries.size(); ++i) {
        if (!mTarget) lang::throwNullReference();  // pooled or reset from a callback
        Entry& entry = mEntries[i];
        if (std::isnan(entry.startValue)) {
            // A property that does not hold a number starts from 0.
            const double start = entry.accessor->get(mTarget.get());
            entry.startValue = std::isnan(start) ? 0.0 : start;
        }
        const Entry e = entry;
        switch (e.update) {
            case UpdateKind::Standard: updateStandard(*e.accessor, e.startValue, e.endValue); break;
            case UpdateKind::Rgb: updateRgb(*e.accessor, e.startValue, e.endValue); break;
            case UpdateKind::Rad: updateAngle(3.141592653589793, *e.accessor, e.startValue, e.endValue); break;
            case UpdateKind::Deg: updateAngle(180.0, *e.accessor, e.startValue, e.endValue); break;
        }
    }
}

double Tween::getEndValue(std::string_view property) const {
    for (const Entry& e : mEntries) {
        if (e.accessor->name == property) return e.endValue;
    }
    throw lang::ArgumentError("The property '" + std::string(property) + "' is not animated");
}

void Tween::setTransition(std::string_view name) {
    mTransition.assign(name);
    mTransitionFunc = Transitions::getTransition(name);
    if (!mTransitionFunc) throw lang::ArgumentError("Invalid transiton: " + mTransition);
}

void Tween::setTransitionFunc(const lang::Function& func) {
    mTransitionFunc = func;
    mTransition.assign("custom");
}

Tween::UpdateKind Tween::getUpdateFuncFromProperty(std::string_view property) const {
    const std::optional<std::string_view> hint = getPropertyHint(property);
    if (!hint) return UpdateKind::Standard;
    if (*hint == "rgb") return UpdateKind::Rgb;
    if (*hint == "rad") return UpdateKind::Rad;
    if (*hint == "deg") return UpdateKind::Deg;
    host::trace("[Engine] Ignoring unknown property hint:", *hint);
    return UpdateKind::Standard;
}

void Tween::updateStandard(const lang::PropertyAccessor& property, double startValue, double endValue) {
    double value = startValue + (endValue - startValue) * mProgress;
    if (mRoundToInt) value = roundHalfUp(value);
    property.set(mTarget.get(), value);
}

void Tween::updateRgb(const lang::PropertyAccessor& property, double startValue, double endValue) {
    const auto start = static_cast<std::uint32_t>(lang::toInt32(startValue));
    const auto end = static_cast<std::uint32_t>(lang::toInt32(endValue));
    std::uint32_t result = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const double s = static_cast<double>((start >> shift) & 0xFFu);
        const double e = static_cast<double>((end >> shift) & 0xFFu);
        // Truncated toward zero; an overshooting easing may leave 0..255 and is combined as is.
        const std::int32_t channel = lang::toInt32(s + (e - s) * mProgress);
        result |= static_cast<std::uint32_t>(channel) << shift;
    }
    property.set(mTarget.get(), static_cast<double>(static_cast<std::int32_t>(result)));
}

void Tween::updateAngle(double halfTurn, const lang::PropertyAccessor& property, double startValue,
                        double endValue) {
    const double fullTurn = halfTurn + halfTurn;
    const double distance = std::abs(endValue - startValue);
    if (distance > halfTurn) {
        if (distance <= 64.0 * fullTurn) {
            // The usual case: step whole turns towards the start.
            while (std::abs(endValue - startValue) > halfTurn) {
                if (startValue < endValue) {
                    endValue -= fullTurn;
                } else {
                    endValue += fullTurn;
                }
            }
        } else if (std::isfinite(distance)) {
            // Far apart: one step to the nearest equivalent angle. Stepping would take ages, or never
            // end where a turn is below the values' precision.
            endValue = startValue + std::remainder(endValue - startValue, fullTurn);
        }
        // An infinite distance has no shorter way: the values are used as they are.
    }
    updateStandard(property, startValue, endValue);
}

bool Tween::setMember(const TweenProperty& p) {
    const std::string_view name = p.name();
    if (name == "delay") {
        setDelay(valueOf(p).toNumber());
    } else if (name == "repeatCount") {
        setRepeatCount(valueOf(p).toInt32());
    } else if (name == "repeatDelay") {
        setRepeatDelay(valueOf(p).toNumber());
    } else if (name == "reverse") {
        setReverse(valueOf(p).toBoolean());
    } else if (name == "roundToInt") {
        setRoundToInt(valueOf(p).toBoolean());
    } else if (name == "transition") {
        setTransition(valueOf(p).toString());
    } else if (name == "transitionFunc") {
        setTransitionFunc(functionOf(p));
    } else if (name == "onStart") {
        setOnStart(functionOf(p));
    } else if (name == "onUpdate") {
        setOnUpdate(functionOf(p));
    } else if (name == "onRepeat") {
        setOnRepeat(functionOf(p));
    } else if (name == "onComplete") {
        setOnComplete(functionOf(p));
    } else if (name == "onStartArgs") {
        setOnStartArgs(arrayOf(p));
    } else if (name == "onUpdateArgs") {
        setOnUpdateArgs(arrayOf(p));
    } else if (name == "onRepeatArgs") {
        setOnRepeatArgs(arrayOf(p));
    } else if (name == "onCompleteArgs") {
        setOnCompleteArgs(arrayOf(p));
    } else if (name == "nextTween") {
        const lang::Value& v = valueOf(p);
        lang::Ref<Tween> next = v.as<Tween>();
        if (!next && !v.isNull()) throwCoercion(name);
        setNextTween(std::move(next));
    } else if (name == "cursor") {
        setCursor(valueOf(p).toStringValue());
    } else if (name == "target" || name == "totalTime" || name == "currentTime" || name == "progress" ||
               name == "isComplete") {
        throw lang::ReferenceError("Illegal write to read-only property " + std::string(name) + " on Tween.", 1074);
    } else if (name == "reset" || name == "animate" || name == "moveTo" || name == "scaleTo" || name == "fadeTo" ||
               name == "rotateTo" || name == "advanceTime" || name == "getEndValue" ||
               name == "addEventListener" || name == "removeEventListener" || name == "removeEventListeners" ||
               name == "dispatchEvent" || name == "dispatchEventWith" || name == "hasEventListener") {
        throw lang::ReferenceError("Cannot assign to a method " + std::string(name) + " on Tween.", 1037);
    } else {
        return false;
    }
    return true;
}

std::optional<std::string_view> Tween::getPropertyHint(std::string_view property) {
    // Colour first: a name with "color" in it is a colour whatever hint follows.
    if (property.find("color") != std::string_view::npos || property.find("Color") != std::string_view::npos) {
        return std::string_view("rgb");
    }
    const std::size_t marker = property.find(HINT_MARKER);
    if (marker == std::string_view::npos) return std::nullopt;
    return property.substr(marker + 1);
}

std::string_view Tween::getPropertyName(std::string_view property) {
    const std::size_t marker = property.find(HINT_MARKER);
    return marker == std::string_view::npos ? property : property.substr(0, marker);
}

lang::Ref<Tween> Tween::fromPool(const lang::Ref<lang::Object>& target, double time, std::string_view transition) {
    lang::Ref<Tween> tween = takeFromPool(sTweenPool);
    if (!tween) return lang::make<Tween>(target, time, transition);
    tween->reset(target, time, transition);
    return tween;
}

lang::Ref<Tween> Tween::fromPool(const lang::Ref<lang::Object>& target, double time,
                                 const lang::Function& transitionFunc) {
    lang::Ref<Tween> tween = takeFromPool(sTweenPool);
    if (!tween) return lang::make<Tween>(target, time, transitionFunc);
    tween->reset(target, time, transitionFunc);
    return tween;
}

void Tween::toPool(Tween* tween) {
    if (!tween) lang::throwNullReference();
    if (tween->mInPool) return;
    // Callbacks, arguments and the target go, so the pool keeps nothing else alive.
    tween->clearCallbacks();
    tween->mOnRepeat = nullptr;
    tween->mOnRepeatArgs = nullptr;
    tween->mTarget = nullptr;
    tween->mTransitionFunc = nullptr;
    putInPool(sTweenPool, tween);
}

std::size_t Tween::poolSize() noexcept { return sTweenPool.size(); }

void Tween::resetPool() { sTweenPool.clear(); }

}  // namespace engine::animation
