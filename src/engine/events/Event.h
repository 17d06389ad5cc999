#pragma once
// The engine's event record: a type name, the bubbling flag, the dispatcher it was sent to, the
// dispatcher whose listeners run at the moment, the two stop flags and an untyped payload.
//
// Events derive from lang::Object and must be owned by Refs (lang::make or fromPool): a listener
// receives its event inside a lang::Value, which retains it for the call. Target and current
// target are plain pointers; an event never keeps a dispatcher alive.
//
// Short-lived events come from a static pool (fromPool / toPool, last in, first out, unbounded),
// so dispatching the same notification every frame allocates nothing once the pool is warm.
// Listeners must not keep a pooled event beyond their call: it is reused.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lang/Object.h"
#include "lang/Value.h"

namespace engine::events {

class EventDispatcher;

class Event : public lang::Object {
public:
    static constexpr const char* ADDED = "added";
    static constexpr const char* ADDED_TO_STAGE = "addedToStage";
    static constexpr const char* ENTER_FRAME = "enterFrame";
    static constexpr const char* REMOVED = "removed";
    static constexpr const char* REMOVED_FROM_STAGE = "removedFromStage";
    static constexpr const char* TRIGGERED = "triggered";
    static constexpr const char* FLATTEN = "flatten";
    static constexpr const char* RESIZE = "resize";
    static constexpr const char* COMPLETE = "complete";
    static constexpr const char* CONTEXT3D_CREATE = "context3DCreate";
    static constexpr const char* ROOT_CREATED = "rootCreated";
    static constexpr const char* REMOVE_FROM_JUGGLER = "removeFromJuggler";
    static constexpr const char* TEXTURES_RESTORED = "texturesRestored";
    static constexpr const char* IO_ERROR = "ioError";
    static constexpr const char* SECURITY_ERROR = "securityError";
    static constexpr const char* PARSE_ERROR = "parseError";
    static constexpr const char* CHANGE = "change";
    static constexpr const char* CANCEL = "cancel";
    static constexpr const char* SCROLL = "scroll";
    static constexpr const char* OPEN = "open";
    static constexpr const char* CLOSE = "close";
    static constexpr const char* SELECT = "select";

    explicit Event(std::string_view type, bool bubbles = false, lang::Value data = lang::Value());
    ~Event() override;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // No further dispatcher of the bubble chain is visited; the current one's listeners finish.
    virtual void stopPropagation();
    // No further listener at all.
    virtual void stopImmediatePropagation();
    // [ClassName type="t" bubbles=b] with the class name without its namespace.
    virtual std::string toString() const;

    bool bubbles() const noexcept { return mBubbles; }
    // The dispatcher the event was dispatched to; null until dispatched.
    EventDispatcher* target() const noexcept { return mTarget; }
    // The dispatcher whose listeners run at the moment.
    EventDispatcher* currentTarget() const noexcept { return mCurrentTarget; }
    const std::string& type() const noexcept { return mType; }
    const lang::Value& data() const noexcept { return mData; }

    // For the dispatchers and the touch classes.
    void setTarget(EventDispatcher* value) noexcept { mTarget = value; }
    void setCurrentTarget(EventDispatcher* value) noexcept { mCurrentTarget = value; }
    void setData(lang::Value value) noexcept { mData = std::move(value); }
    bool stopsPropagation() const noexcept { return mStopsPropagation; }
    bool stopsImmediatePropagation() const noexcept { return mStopsImmediatePropagation; }

    // engine_internal: makes the event as new (type, bubbles, data; no target, no stop flags)
    // and returns it. Reuses the type's storage, so it allocates nothing for a type that fits.
    Event* reset(std::string_view type, bool bubbles = false, lang::Value data = lang::Value());

    // engine_internal: the most recently pooled event after reset(type, bubbles, data), or a new
    // one when the pool is empty.
    static lang::Ref<Event> fromPool(std::string_view type, bool bubbles = false,
                                     const lang::Value& data = lang::Value());
    // engine_internal: clears target, current target and data and pools the event; type and stop
    // flags stay until the next reset. A null event is the null-reference error.
    static void toPool(Event* event);
    static std::size_t poolSize() noexcept;
    // Empties the pool (tests).
    static void resetPool();

protected:
    EventDispatcher* mTarget = nullptr;
    EventDispatcher* mCurrentTarget = nullptr;
    std::string mType;
    bool mBubbles;
    bool mStopsPropagation = false;
    bool mStopsImmediatePropagation = false;
    lang::Value mData;

private:
    static std::vector<lang::Ref<Event>> sEventPool;
};

}  // namespace engine::events
