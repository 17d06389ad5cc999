/*
 * Runs a callback with stored arguments once its interval of time has passed, repeating for a set
 * count or forever, and keeps a pool of spent delayed calls. A juggler drives it through
 * advanceTime, which adds up the time and makes one call for each interval that ends. Before the
 * last call it dispatches the remove-from-juggler event and copies the callback and arguments
 * aside first, so listeners may pool it.
 */
#include "engine/animation/DelayedCall.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/animation/invokeCallback.h"
#include "engine/events/Event.h"
#include "lang/Error.h"

namespace engine::animation {

std::vector<lang::Ref<DelayedCall>> DelayedCall::sPool;

DelayedCall::DelayedCall(const lang::Function& callback, double delay, lang::Ref<lang::Array> args)
    : _currentTime(std::numeric_limits<double>::quiet_NaN()), _totalTime(std::numeric_limits<double>::quiet_NaN()) {
    reset(callback, delay, std::move(args));
}

DelayedCall::~DelayedCall() = default;

DelayedCall* DelayedCall::reset(const lang::Function& callback, double delay, lang::Ref<lang::Array> args) {
    _currentTime = 0.0;
    // The minimum lets a zero or negative delay still fire: with a total of 0, the test in
    // advanceTime never sees the time cross it.
    _totalTime = std::max(delay, 0.0001);
    _callback = callback;
    _args = std::move(args);
    _repeatCount = 1;
    return this;
}

void DelayedCall::advanceTime(double time) {
    // Each interval contained in the time makes one call. A loop, not a call of advanceTime on
    // itself: a short interval and a long frame would otherwise nest one call per interval.
    for (;;) {
        const double previousTime = _currentTime;
        _currentTime = std::min(previousTime + time, _totalTime);
        // With a total of 0.5, a current time of 0.3 and a step of 1.0, the pass makes one call,
        // restarts with 0.8 left, makes a second, and stops at 0.3 without a third.
        if (!(previousTime < _totalTime && _currentTime >= _totalTime)) return;

        // A count of 0 repeats without end; above 1 it counts down toward the last call.
        if (_repeatCount == 0 || _repeatCount > 1) {
            invokeCallback(_callback, _args);
            if (_repeatCount > 0) --_repeatCount;
            _currentTime = 0.0;
            time = previousTime + time - _totalTime;
        } else {
            // Kept aside: the juggler's listeners may pool this delayed call, which clears both.
            const lang::Function call = _callback;
            const lang::Ref<lang::Array> args = _args;
            dispatchEventWith(events::Event::REMOVE_FROM_JUGGLER);
            invokeCallback(call, args);
            return;
        }
    }
}

void DelayedCall::complete() {
    const double restTime = _totalTime - _currentTime;
    // Only when time is left; a finished call has none and stays untouched.
    if (restTime > 0.0) advanceTime(restTime);
}

lang::Ref<DelayedCall> DelayedCall::fromPool(const lang::Function& call, double delay, lang::Ref<lang::Array> args) {
    if (sPool.empty()) return lang::make<DelayedCall>(call, delay, std::move(args));
    lang::Ref<DelayedCall> delayedCall = std::move(sPool.back());
    sPool.pop_back();
    delayedCall->mInPool = false;
    delayedCall->reset(call, delay, std::move(args));
    return delayedCall;
}

lang::Ref<DelayedCall> DelayedCall::fromPool(const lang::Function& call, double delay,
                                             std::span<const lang::Value> args) {
    lang::Ref<lang::Array> array;
    // No arguments give a null array rather than an empty one.
    if (!args.empty()) array = lang::make<lang::Array>(std::vector<lang::Value>(args.begin(), args.end()));
    return fromPool(call, delay, std::move(array));
}

void DelayedCall::toPool(DelayedCall* delayedCall) {
    if (!delayedCall) lang::throwNullReference();
    // The guard keeps a delayed call from entering the pool twice and being handed out to two
    // users.
    if (delayedCall->mInPool) return;
    delayedCall->_callback = nullptr;
    delayedCall->_args = nullptr;
    delayedCall->removeEventListeners();
    delayedCall->mInPool = true;
    sPool.emplace_back(delayedCall);
}

std::size_t DelayedCall::poolSize() noexcept { return sPool.size(); }

void DelayedCall::resetPool() { sPool.clear(); }

}  // namespace engine::animation
