#pragma once
// The runtime's event dispatcher: listeners per type name, ordered by priority (high first) and
// then by registration; capture and bubbling along propagationParent() links.
//
// - A listener is a lang::Function; it receives the event as its first argument (extra
//   parameters get null, a listener of no parameters gets nothing). Adding the same listener
//   (Function identity) for the same type and phase again changes nothing, not even its priority.
// - dispatchEvent is synchronous and re-entrant. The listeners of each object are taken when the
//   event reaches that object: one added meanwhile waits for the next dispatch, one removed
//   meanwhile (even by an earlier listener of the same dispatch) is still called.
// - stopImmediatePropagation ends the dispatch after the current listener; stopPropagation after
//   the current object. The result is !isDefaultPrevented().
// - An event that was dispatched before is dispatched as a clone (Event::clone).
// - Weak references are not kept apart: every listener stays until it is removed.
// - An exception from a listener leaves dispatchEvent at once and reaches its caller. Events the
//   host sends go through dispatchNativeEvent instead, where each listener call is a boundary:
//   its exception is reported (Runtime::reportUncaughtError) and the next listener runs.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/events/Event.h"
#include "lang/Function.h"
#include "lang/Object.h"

namespace host::events {

class EventDispatcher : public lang::Object {
public:
    EventDispatcher();
    ~EventDispatcher() override;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Throws the runtime's TypeError for a null listener.
    virtual void addEventListener(const std::string& type, const lang::Function& listener, bool useCapture = false,
                                  std::int32_t priority = 0, bool useWeakReference = false);
    virtual void removeEventListener(const std::string& type, const lang::Function& listener,
                                     bool useCapture = false);
    // Any listener for the type on this object, capture or not.
    bool hasEventListener(const std::string& type) const;
    // Listeners of every type and phase together (tests count them to find leftovers).
    std::size_t numEventListeners() const noexcept {
        std::size_t n = 0;
        for (const auto& [type, slot] : listeners_) n += (slot.bubble ? slot.bubble->size() : 0) + (slot.capture ? slot.capture->size() : 0);
        return n;
    }
    // A listener for the type on this object or on one of its propagation ancestors.
    bool willTrigger(const std::string& type) const;
    // Throws the null-reference error for a null event.
    virtual bool dispatchEvent(lang::Ref<Event> event);

    // Dispatch by the host (input, frame, completions): the event is taken as new even when it
    // was dispatched before (the host reuses its own events), and listener exceptions are
    // reported instead of thrown. `targetOnly` skips capture and bubbling (broadcast events).
    bool dispatchNativeEvent(const lang::Ref<Event>& event, bool targetOnly = false);

    // The next object up the propagation path; null ends it (the default: target only).
    virtual EventDispatcher* propagationParent() const { return nullptr; }

protected:
    // Called after a registration for `type` was added or removed.
    virtual void listenersChanged(const std::string& /*type*/) {}

private:
    struct Listener {
        lang::Function fn;
        std::int32_t priority;
    };
    using List = std::shared_ptr<const std::vector<Listener>>;
    struct Slot {
        List bubble;   // target and bubbling phases
        List capture;  // capturing phase
    };

    bool dispatch(Event& event, bool guarded, bool targetOnly);
    // Runs this object's listeners of one phase.
    void invoke(Event& event, bool capture, bool guarded);

    std::unordered_map<std::string, Slot> listeners_;
};

}  // namespace host::events
