#pragma once
// The touch processor's list of current touches, shared as an object: a touch event carries the
// very list (as its data), so touches that end or are cancelled while listeners run drop out of
// the events in flight too.

#include <vector>

#include "engine/events/Touch.h"
#include "lang/Object.h"

namespace engine::events {

class TouchList : public lang::Object {
public:
    std::vector<lang::Ref<Touch>> items;
};

}  // namespace engine::events
