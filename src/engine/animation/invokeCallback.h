#pragma once
// Calls an animation callback with the elements of its argument array (no arguments when the array
// is null). The function and the arguments are copied for the call, so a callback that resets or
// pools the animatable that owns them (which clears both) runs on intact values. A null callback is
// the null-reference error: callers test "if set" themselves where that is the behaviour.

#include "lang/Function.h"
#include "lang/Object.h"
#include "lang/Value.h"

namespace engine::animation {

void invokeCallback(const lang::Function& callback, const lang::Ref<lang::Array>& args);

}  // namespace engine::animation
