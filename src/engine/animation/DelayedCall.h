#pragma once
// Calls a function with a fixed list of arguments after a delay, once or repeatedly, driven by a
// juggler. repeatCount 0 repeats until removed; 1 makes the next call the last. The last call comes
// after the "removeFromJuggler" event, with the callback and arguments kept aside before it, so the
// juggler may pool the delayed call in between and the callback may even take it from the pool
// again: the finished run touches nothing of it afterwards.
//
// The juggler's delayCall and repeatCall take delayed calls from the pool and return them on
// completion; other code may use fromPool/toPool directly.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/animation/IAnimatable.h"
#include "engine/events/EventDispatcher.h"
#include "lang/Function.h"
#include "lang/Object.h"
#include "lang/Value.h"

namespace engine::animation {

class DelayedCall : public events::EventDispatcher, public IAnimatable {
public:
    DelayedCall(const lang::Function& callback, double delay, lang::Ref<lang::Array> args = nullptr);
    ~DelayedCall() override;

    // Starts over: no time passed, the delay (at least 0.0001 s), the callback and its arguments,
    // one call. Returns the delayed call.
    DelayedCall* reset(const lang::Function& callback, double delay, lang::Ref<lang::Array> args = nullptr);

    // Every interval contained in the time makes one call. A null callback is the null-reference
    // error when its interval ends.
    void advanceTime(double time) override;
    // Makes the next call now (advances by the rest of the current interval).
    void complete();

    bool isComplete() const noexcept { return _repeatCount == 1 && _currentTime >= _totalTime; }
    double totalTime() const noexcept { return _totalTime; }
    double currentTime() const noexcept { return _currentTime; }
    std::int32_t repeatCount() const noexcept { return _repeatCount; }
    void setRepeatCount(std::int32_t value) noexcept { _repeatCount = value; }
    const lang::Function& callback() const noexcept { return _callback; }
    const lang::Ref<lang::Array>& arguments() const noexcept { return _args; }

    // engine_internal: the most recently pooled delayed call after reset, or a new one.
    static lang::Ref<DelayedCall> fromPool(const lang::Function& call, double delay,
                                           lang::Ref<lang::Array> args = nullptr);
    // engine_internal: as fromPool with a new array of these arguments (none when there are none).
    static lang::Ref<DelayedCall> fromPool(const lang::Function& call, double delay, std::span<const lang::Value> args);
    // engine_internal: drops callback, arguments and every listener and pools the delayed call. One
    // already in the pool is left alone (never handed out twice).
    static void toPool(DelayedCall* delayedCall);
    static std::size_t poolSize() noexcept;
    // Empties the pool (tests).
    static void resetPool();

private:
    double _currentTime;
    double _totalTime;
    lang::Function _callback;
    lang::Ref<lang::Array> _args;
    std::int32_t _repeatCount = 1;
    bool mInPool = false;

    static std::vector<lang::Ref<DelayedCall>> sPool;
};

}  // namespace engine::animation
