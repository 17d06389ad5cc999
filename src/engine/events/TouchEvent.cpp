/*
 * Implements the queries and delivery of a touch event. getTouches filters the event's shared
 * touch list by phase and by bubble-chain membership. getTouch and interactsWith run that filter
 * into the static scratch list sTouches, which ClearScratch empties on every exit; the returned
 * Ref is built before the clear runs, so it survives. dispatch walks one chain at a time and
 * records every dispatcher it reaches, so the several chains of one pass deliver the event to each
 * dispatcher once.
 */
#include "engine/events/TouchEvent.h"

#include <algorithm>
#include <cstring>

#include "engine/display/DisplayObject.h"
#include "engine/events/TouchPhase.h"
#include "lang/Error.h"

namespace engine::events {

std::vector<lang::Ref<Touch>> TouchEvent::sTouches;

namespace {

bool matchesPhase(const char* phase, const std::string& touchPhase) {
    // A null phase matches any phase; with "began" a touch in "moved" fails.
    return !phase || touchPhase == phase;
}

// Empties the shared scratch list however the lookup ends.
struct ClearScratch {
    std::vector<lang::Ref<Touch>>& list;
    ~ClearScratch() { list.clear(); }
};

}  // namespace

TouchEvent::TouchEvent(std::string_view type, const lang::Ref<TouchList>& touches, bool shiftKey, bool ctrlKey,
                       bool bubbles)
    : Event(type, bubbles, lang::Value(touches)), mShiftKey(shiftKey), mCtrlKey(ctrlKey), mTouches(touches) {
    // Throws before the loop below reads the list.
    if (!touches) lang::throwNullReference();
    for (const lang::Ref<Touch>& touch : touches->items) {
        // mTimestamp starts at -1, so an empty list leaves -1; touches at 0.5 and 1.2 give 1.2.
        if (touch->timestamp() > mTimestamp) mTimestamp = touch->timestamp();
    }
}

TouchEvent::~TouchEvent() = default;

std::vector<lang::Ref<Touch>>& TouchEvent::getTouches(const display::DisplayObject* target, const char* phase,
                                                      std::vector<lang::Ref<Touch>>& result) const {
    for (const lang::Ref<Touch>& touch : mTouches->items) {
        // Appends without clearing, so whatever result already holds stays in front.
        if (matchesPhase(phase, touch->phase()) && touch->isTouching(target)) result.push_back(touch);
    }
    return result;
}

std::vector<lang::Ref<Touch>> TouchEvent::getTouches(const display::DisplayObject* target, const char* phase) const {
    std::vector<lang::Ref<Touch>> result;
    getTouches(target, phase, result);
    return result;
}

lang::Ref<Touch> TouchEvent::getTouch(const display::DisplayObject* target, const char* phase, std::int32_t id) const {
    ClearScratch clear{sTouches};
    getTouches(target, phase, sTouches);
    if (sTouches.empty()) return nullptr;
    // A negative id takes the first match in list order, whatever its id.
    if (id < 0) return sTouches.front();
    for (const lang::Ref<Touch>& touch : sTouches) {
        if (touch->id() == id) return touch;
    }
    return nullptr;
}

bool TouchEvent::interactsWith(const display::DisplayObject* target) const {
    ClearScratch clear{sTouches};
    getTouches(target, nullptr, sTouches);
    for (const lang::Ref<Touch>& touch : sTouches) {
        if (touch->phase() != TouchPhase::ENDED) return true;
    }
    return false;
}

void TouchEvent::dispatch(const std::vector<lang::Ref<EventDispatcher>>& chain) {
    if (chain.empty()) return;
    // A non-bubbling event reaches only chain[0].
    const std::size_t n = mBubbles ? chain.size() : 1;
    // The previous target is restored at the end, so one event can be dispatched along several
    // chains in turn.
    EventDispatcher* previousTarget = mTarget;
    setTarget(chain[0].get());
    for (std::size_t i = 0; i < n; ++i) {
        const lang::Ref<EventDispatcher>& element = chain[i];
        // mVisitedObjects outlives this call: a dispatcher on the chains of two touches gets the
        // event only from the first of them.
        if (std::find(mVisitedObjects.begin(), mVisitedObjects.end(), element) != mVisitedObjects.end()) continue;
        const bool stop = element->invokeEvent(this);
        // Marked after its listeners ran, also when they stopped the event.
        mVisitedObjects.push_back(element);
        if (stop) break;
    }
    setTarget(previousTarget);
}

}  // namespace engine::events
