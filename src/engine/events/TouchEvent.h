#pragma once
// The event of type "touch" that the touch processor sends once per processing pass to the
// targets of the touches it updated. Its data is the processor's list of all current touches;
// listeners pick theirs with getTouch, getTouches and interactsWith.
//
// One event travels along the chains of several touches: every dispatcher receives it at most
// once (a visited list lives as long as the event), and a stop requested by a listener also cuts
// the later chains after their first dispatcher that has listeners.
//
// Phases are given as TouchPhase names; a null phase matches every phase.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/events/Event.h"
#include "engine/events/Touch.h"
#include "engine/events/TouchList.h"
#include "lang/Object.h"

namespace engine::display {
class DisplayObject;
}

namespace engine::events {

class TouchEvent : public Event {
public:
    static constexpr const char* TOUCH = "touch";

    // A null list is the null-reference error.
    TouchEvent(std::string_view type, const lang::Ref<TouchList>& touches, bool shiftKey = false,
               bool ctrlKey = false, bool bubbles = true);
    ~TouchEvent() override;

    // Appends to result the touches of the event in that phase (any phase for null) whose chain
    // holds target, in the event's order.
    std::vector<lang::Ref<Touch>>& getTouches(const display::DisplayObject* target, const char* phase,
                                              std::vector<lang::Ref<Touch>>& result) const;
    std::vector<lang::Ref<Touch>> getTouches(const display::DisplayObject* target, const char* phase = nullptr) const;
    // The first such touch (with id >= 0: the first with that id), or null.
    lang::Ref<Touch> getTouch(const display::DisplayObject* target, const char* phase = nullptr,
                              std::int32_t id = -1) const;
    // Whether target has a touch that is not "ended".
    bool interactsWith(const display::DisplayObject* target) const;

    // For the touch classes: delivers the event along the chain (only its first element when the
    // event does not bubble), skipping dispatchers it has reached before.
    void dispatch(const std::vector<lang::Ref<EventDispatcher>>& chain);

    // The largest timestamp among the touches, at least -1.
    double timestamp() const noexcept { return mTimestamp; }
    // A copy of the touch list.
    std::vector<lang::Ref<Touch>> touches() const { return mTouches->items; }
    bool shiftKey() const noexcept { return mShiftKey; }
    bool ctrlKey() const noexcept { return mCtrlKey; }

private:
    bool mShiftKey;
    bool mCtrlKey;
    double mTimestamp = -1.0;
    std::vector<lang::Ref<EventDispatcher>> mVisitedObjects;
    lang::Ref<TouchList> mTouches;

    static std::vector<lang::Ref<Touch>> sTouches;
};

}  // namespace engine::events
