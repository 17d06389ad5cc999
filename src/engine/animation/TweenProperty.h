#pragma once
// One entry of the property list given to Juggler::tween: a name and its value. A value is either
// a lang::Value (numbers, flags, names, argument arrays, a next tween) or a function (callbacks
// and transitionFunc), so callers write
//
//     juggler.tween(sprite, 0.5, {{"x", 100}, {"transition", "easeOut"},
//                                 {"onComplete", [&] { done = true; }}});
//
// The name is viewed, not copied: the list lives for the call only.

#include <string_view>
#include <utility>

#include "lang/Function.h"
#include "lang/Value.h"

namespace engine::animation {

class TweenProperty {
public:
    TweenProperty(std::string_view name, lang::Value value) : mName(name), mValue(std::move(value)) {}
    TweenProperty(std::string_view name, lang::Function function)
        : mName(name), mFunction(std::move(function)), mIsFunction(true) {}

    std::string_view name() const noexcept { return mName; }
    // The value; null when the entry holds a function.
    const lang::Value& value() const noexcept { return mValue; }
    // The function; null when the entry holds a value.
    const lang::Function& function() const noexcept { return mFunction; }
    bool isFunction() const noexcept { return mIsFunction; }

private:
    std::string_view mName;
    lang::Value mValue;
    lang::Function mFunction;
    bool mIsFunction = false;
};

}  // namespace engine::animation
