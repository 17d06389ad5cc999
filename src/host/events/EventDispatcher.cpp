/*
 * Keeps the listeners for each type in copy-on-write lists, one for capture and one for target and
 * bubbling, and dispatches events along the propagationParent chain. Adding and removing build a
 * new vector and swap it in, so the list invoke took stays stable while listeners change
 * registrations. dispatch fixes the path first, then runs capture from the outermost ancestor
 * down, then the target, then bubbling back up.
 */
#include "host/events/EventDispatcher.h"

#include <algorithm>
#include <exception>
#include <span>

#include "host/Runtime.h"
#include "lang/Error.h"
#include "lang/Value.h"

namespace host::events {

EventDispatcher::EventDispatcher() = default;
EventDispatcher::~EventDispatcher() = default;

void EventDispatcher::addEventListener(const std::string& type, const lang::Function& listener, bool useCapture,
                                       std::int32_t priority, bool /*useWeakReference*/) {
    if (!listener) throw lang::TypeError("Error #2007: Parameter listener must be non-null.", 2007);
    Slot& slot = listeners_[type];
    List& list = useCapture ? slot.capture : slot.bubble;
    // Listeners are matched by Function equality; a repeat returns before the priority is looked
    // at, so the first priority stays.
    if (list && std::any_of(list->begin(), list->end(), [&](const Listener& l) { return l.fn == listener; })) return;
    // Lists are replaced, never edited, so a running dispatch keeps the list it started with.
    auto next = std::make_shared<std::vector<Listener>>();
    if (list) {
        next->reserve(list->size() + 1);
        *next = *list;
    }
    // Inserts before the first strictly lower priority: in [5, 0, 0] a new 0 goes last and a new 3
    // goes between 5 and 0, so equal priorities keep registration order.
    auto at = std::find_if(next->begin(), next->end(), [&](const Listener& l) { return l.priority < priority; });
    next->insert(at, Listener{listener, priority});
    list = std::move(next);
    listenersChanged(type);
}

void EventDispatcher::removeEventListener(const std::string& type, const lang::Function& listener, bool useCapture) {
    auto it = listeners_.find(type);
    if (it == listeners_.end()) return;
    List& list = useCapture ? it->second.capture : it->second.bubble;
    if (!list) return;
    auto found = std::find_if(list->begin(), list->end(), [&](const Listener& l) { return l.fn == listener; });
    if (found == list->end()) return;
    // Removing the last listener leaves a null list, and once both lists are null the type is
    // erased; hasEventListener depends on this because it only checks whether the type is in the
    // map.
    if (list->size() == 1) {
        list.reset();
    } else {
        auto next = std::make_shared<std::vector<Listener>>();
        next->reserve(list->size() - 1);
        next->insert(next->end(), list->begin(), found);
        next->insert(next->end(), found + 1, list->end());
        list = std::move(next);
    }
    if (!it->second.bubble && !it->second.capture) listeners_.erase(it);
    listenersChanged(type);
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
    return listeners_.find(type) != listeners_.end();
}

bool EventDispatcher::willTrigger(const std::string& type) const {
    for (const EventDispatcher* d = this; d; d = d->propagationParent()) {
        if (d->hasEventListener(type)) return true;
    }
    return false;
}

bool EventDispatcher::dispatchEvent(lang::Ref<Event> event) {
    if (!event) lang::throwNullReference();
    // target_ stays set after a dispatch, so it marks an event that was already used.
    if (event->target_) event = event->clone();
    return dispatch(*event, false, false);
}

bool EventDispatcher::dispatchNativeEvent(const lang::Ref<Event>& event, bool targetOnly) {
    if (!event) lang::throwNullReference();
    // The host reuses its native events, so their old dispatch state is cleared instead of cloning
    // them.
    event->resetDispatchState();
    return dispatch(*event, true, targetOnly);
}

bool EventDispatcher::dispatch(Event& event, bool guarded, bool targetOnly) {
    // A listener may drop the last reference to this object; keep it until the dispatch ends.
    // (An object that is not held by any Ref yet, e.g. during its construction, is left alone.)
    lang::Ref<const EventDispatcher> keep(refCount() > 0 ? this : nullptr);
    event.target_ = this;

    EventDispatcher* parent = targetOnly ? nullptr : propagationParent();
    if (!parent) {
        event.eventPhase_ = Event::AT_TARGET;
        invoke(event, false, guarded);
    } else {
        // The path is fixed before any listener runs, so listeners that move objects do not
        // change the running dispatch.
        std::vector<lang::Ref<EventDispatcher>> path;
        // The path runs nearest parent first: target T under B under A gives [B, A], so capture
        // visits A then B, and bubbling visits B then A.
        for (EventDispatcher* p = parent; p; p = p->propagationParent()) path.emplace_back(p);
        event.eventPhase_ = Event::CAPTURING_PHASE;
        for (auto it = path.rbegin(); it != path.rend() && !event.stopsPropagation_; ++it) {
            (*it)->invoke(event, true, guarded);
        }
        // A stop during capture also skips the target's own listeners.
        if (!event.stopsPropagation_) {
            event.eventPhase_ = Event::AT_TARGET;
            invoke(event, false, guarded);
        }
        if (event.bubbles_) {
            event.eventPhase_ = Event::BUBBLING_PHASE;
            for (auto it = path.begin(); it != path.end() && !event.stopsPropagation_; ++it) {
                (*it)->invoke(event, false, guarded);
            }
        }
    }
    event.currentTarget_ = nullptr;
    event.eventPhase_ = 0;
    // The result depends only on preventDefault having been called on a cancelable event.
    return !event.defaultPrevented_;
}

void EventDispatcher::invoke(Event& event, bool capture, bool guarded) {
    auto it = listeners_.find(event.type_);
    if (it == listeners_.end()) return;
    // Copying the shared_ptr keeps this snapshot alive even if a listener replaces or removes the
    // list.
    List list = capture ? it->second.capture : it->second.bubble;  // the snapshot of this dispatch
    if (!list) return;
    event.currentTarget_ = this;
    const lang::Value arg(&event);
    const std::span<const lang::Value> args(&arg, 1);
    for (const Listener& l : *list) {
        if (guarded) {
            try {
                l.fn.call(args);
            } catch (...) {
                // After the report, the loop goes on to the next listener.
                Runtime::reportUncaughtError(std::current_exception());
            }
        } else {
            l.fn.call(args);
        }
        // stopImmediatePropagation also sets stopsPropagation, so the phase loops in dispatch end
        // too.
        if (event.stopsImmediatePropagation_) return;
    }
}

}  // namespace host::events
