#include "engine/events/EventDispatcher.h"

#include <span>
#include <utility>

#include "lang/Error.h"

namespace engine::events {

std::vector<EventDispatcher::BubbleChain> EventDispatcher::sBubbleChains;

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() = default;

EventDispatcher::Entry* EventDispatcher::findEntry(std::string_view type) const noexcept {
    if (!mEventListeners) return nullptr;
    for (Entry& entry : *mEventListeners) {
        if (entry.type == type) return &entry;
    }
    return nullptr;
}

void EventDispatcher::addEventListener(std::string_view type, const lang::Function& listener) {
    if (!mEventListeners) mEventListeners = std::make_unique<std::vector<Entry>>();
    if (Entry* entry = findEntry(type)) {
        // Appended in place: a running dispatch took its count before and does not reach it.
        std::vector<lang::Function>& listeners = entry->list->listeners;
        for (const lang::Function& existing : listeners) {
            if (existing == listener) return;
        }
        listeners.push_back(listener);
        return;
    }
    auto list = lang::make<ListenerList>();
    list->listeners.push_back(listener);
    mEventListeners->push_back(Entry{std::string(type), std::move(list)});
}

void EventDispatcher::removeEventListener(std::string_view type, const lang::Function& listener) {
    Entry* entry = findEntry(type);
    if (!entry) return;
    const std::vector<lang::Function>& old = entry->list->listeners;
    const std::size_t n = old.size();
    std::size_t index = 0;
    while (index < n && !(old[index] == listener)) ++index;
    if (index == n) return;
    // A new list, never an edit of the old one, which a running dispatch may still walk.
    auto fresh = lang::make<ListenerList>();
    fresh->listeners.reserve(n - 1);
    for (std::size_t i = 0; i < n; ++i) {
        if (i != index) fresh->listeners.push_back(old[i]);
    }
    entry->list = std::move(fresh);
}

void EventDispatcher::removeEventListeners(const lang::String& type) {
    if (!type.isNull() && mEventListeners) {
        std::vector<Entry>& entries = *mEventListeners;
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->type == type.value()) {
                entries.erase(it);
                return;
            }
        }
        return;
    }
    mEventListeners.reset();
}

bool EventDispatcher::hasEventListener(std::string_view type) const {
    const Entry* entry = findEntry(type);
    return entry && !entry->list->listeners.empty();
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!event) lang::throwNullReference();
    const bool bubbles = event->bubbles();
    // An entry with an empty list counts as present here.
    if (!bubbles && !findEntry(event->type())) return;

    EventDispatcher* previousTarget = event->target();
    event->setTarget(this);
    if (bubbles && bubbleParent()) {
        bubbleEvent(event);
    } else {
        // A dispatcher without a parent link is its own whole chain.
        invokeEvent(event);
    }
    if (previousTarget) event->setTarget(previousTarget);
}

bool EventDispatcher::invokeEvent(Event* event) {
    if (!event) lang::throwNullReference();
    Entry* entry = findEntry(event->type());
    if (!entry) return false;
    const std::size_t n = entry->list->listeners.size();
    if (n == 0) return false;

    // Held for the whole loop: a listener may replace this list (removal) or drop it together
    // with the entry or the whole table, and still every listener counted here is called.
    const lang::Ref<ListenerList> list = entry->list;
    event->setCurrentTarget(this);

    lang::Value args[2] = {lang::Value(event), lang::Value()};
    for (std::size_t i = 0; i < n; ++i) {
        // A copy: an addition during the call may move the vector's storage.
        const lang::Function listener = list->listeners[i];
        const int arity = listener.length();
        if (arity == 0) {
            listener.call(std::span<const lang::Value>());
        } else if (arity == 1) {
            listener.call(std::span<const lang::Value>(args, 1));
        } else {
            args[1] = event->data();  // read at the moment of the call
            listener.call(std::span<const lang::Value>(args, 2));
        }
        if (event->stopsImmediatePropagation()) return true;
    }
    return event->stopsPropagation();
}

void EventDispatcher::bubbleEvent(Event* event) {
    if (!event) lang::throwNullReference();
    BubbleChain chain;
    if (!sBubbleChains.empty()) {
        chain = std::move(sBubbleChains.back());
        sBubbleChains.pop_back();
    }
    // Complete before any listener runs: moving nodes in the tree meanwhile does not change it.
    chain.emplace_back(this);
    for (EventDispatcher* node = bubbleParent(); node; node = node->bubbleParent()) chain.emplace_back(node);

    const std::size_t length = chain.size();
    for (std::size_t i = 0; i < length; ++i) {
        if (chain[i]->invokeEvent(event)) break;
    }
    chain.clear();
    sBubbleChains.push_back(std::move(chain));
}

void EventDispatcher::dispatchEventWith(std::string_view type, bool bubbles, const lang::Value& data) {
    if (!bubbles && !hasEventListener(type)) return;
    lang::Ref<Event> event = Event::fromPool(type, bubbles, data);
    dispatchEvent(event.get());
    Event::toPool(event.get());
}

std::size_t EventDispatcher::bubbleChainPoolSize() noexcept { return sBubbleChains.size(); }

void EventDispatcher::reset() { sBubbleChains.clear(); }

}  // namespace engine::events
