#pragma once
// Base of everything in the engine that sends or receives notifications: per type name, an
// ordered list of listeners called in registration order.
//
// - A listener is a lang::Function. By its declared parameter count it is called with nothing
//   (0), with the event (1), or with the event and the event's data (any other count). The same
//   listener (Function identity) is kept once per type.
// - A running dispatch calls exactly the listeners its type had when it began: removal replaces
//   the type's list by a copy without the listener (the running loop keeps the old list alive),
//   and a listener added meanwhile lies beyond the count the loop took.
// - A bubbling event sent to a dispatcher with a bubbleParent() travels up those links along a
//   chain taken before the first listener runs; the chain holds Refs, so a listener that detaches
//   or drops a node of it never leaves the dispatch with a dangling dispatcher. Chains come from
//   a static pool (sBubbleChains), events of dispatchEventWith from Event's pool: the steady state
//   allocates nothing.
// - An exception from a listener leaves the dispatch at once and reaches whoever started it; the
//   target is then not restored and the chain or pooled event in use is not returned to its pool.
// Dispatchers taking part in bubbling must be owned by Refs (the chain retains them).

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/events/Event.h"
#include "lang/Function.h"
#include "lang/Object.h"
#include "lang/String.h"
#include "lang/Value.h"

namespace engine::events {

class EventDispatcher : public lang::Object {
public:
    EventDispatcher();
    ~EventDispatcher() override;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Appends the listener to the type's list unless that list holds it already.
    virtual void addEventListener(std::string_view type, const lang::Function& listener);
    // Replaces the type's list by one without the listener; a type whose last listener goes keeps
    // its (empty) list.
    virtual void removeEventListener(std::string_view type, const lang::Function& listener);
    // With a type: drops that type's entry. Without one (null): drops every listener.
    virtual void removeEventListeners(const lang::String& type = lang::String());
    // Sends the event to this dispatcher (and up the bubble chain when the event bubbles). A
    // non-bubbling event of a type that has no entry here returns at once, target untouched. An
    // event re-dispatched from inside a listener gets its earlier target back afterwards.
    // A null event is the null-reference error.
    virtual void dispatchEvent(Event* event);
    // Calls this dispatcher's listeners for the event's type; true when a listener stopped the
    // propagation. Leaves the current target alone when there is no listener.
    virtual bool invokeEvent(Event* event);
    // Invokes this dispatcher and its bubbleParent() ancestors in turn, stopping after the first
    // that stops the propagation.
    virtual void bubbleEvent(Event* event);
    // Dispatches a pooled event when it bubbles or somebody listens; otherwise makes no event.
    void dispatchEventWith(std::string_view type, bool bubbles = false, const lang::Value& data = lang::Value());
    // Whether the type has at least one listener.
    bool hasEventListener(std::string_view type) const;
    // Listeners of every type together (tests count them to find leftovers).
    std::size_t numEventListeners() const noexcept {
        std::size_t n = 0;
        if (mEventListeners)
            for (const Entry& entry : *mEventListeners) n += entry.list ? entry.list->listeners.size() : 0;
        return n;
    }

    // Name of the mouse cursor wanted while the pointer hovers this object; null by default.
    const lang::String& cursor() const noexcept { return mCursor; }
    void setCursor(lang::String value) noexcept { mCursor = std::move(value); }

    // The next dispatcher up a bubble chain (the display tree's parent link); null ends the chain.
    // A dispatcher without one (the default) delivers bubbling events to itself only.
    virtual EventDispatcher* bubbleParent() const { return nullptr; }

    // Spare bubble chains (tests).
    static std::size_t bubbleChainPoolSize() noexcept;
    // Empties the chain pool (tests).
    static void reset();

protected:
    lang::String mCursor;

private:
    // A type's listener list: shared by Ref so that a running dispatch keeps the list it started
    // with when a removal replaces it.
    struct ListenerList : lang::Object {
        std::vector<lang::Function> listeners;
    };
    struct Entry {
        std::string type;
        lang::Ref<ListenerList> list;
    };
    using BubbleChain = std::vector<lang::Ref<EventDispatcher>>;

    Entry* findEntry(std::string_view type) const noexcept;

    // Type name -> list; null until the first addEventListener. Few types per dispatcher, so a
    // flat vector searched in order beats a hash map and never hashes on dispatch.
    std::unique_ptr<std::vector<Entry>> mEventListeners;

    static std::vector<BubbleChain> sBubbleChains;
};

}  // namespace engine::events
