#pragma once
// The runtime's event record: a type name, the bubbling and cancelable flags, the target and
// current target while it is dispatched, and the flags its listeners set.
//
// Events derive from lang::Object so that they travel in lang::Value (a listener receives its
// event as its first argument). The target links are plain pointers: an event does not keep its
// dispatcher alive.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "lang/Object.h"

namespace host::events {

class EventDispatcher;

class Event : public lang::Object {
public:
    // Type names the runtime sends, and those the engine and game listen to on native objects.
    static constexpr const char* ACTIVATE = "activate";
    static constexpr const char* ADDED = "added";
    static constexpr const char* ADDED_TO_STAGE = "addedToStage";
    static constexpr const char* CANCEL = "cancel";
    static constexpr const char* CHANGE = "change";
    static constexpr const char* CLOSE = "close";
    static constexpr const char* COMPLETE = "complete";
    static constexpr const char* CONTEXT3D_CREATE = "context3DCreate";
    static constexpr const char* DEACTIVATE = "deactivate";
    static constexpr const char* ENTER_FRAME = "enterFrame";
    static constexpr const char* INIT = "init";
    static constexpr const char* MOUSE_LEAVE = "mouseLeave";
    static constexpr const char* OPEN = "open";
    static constexpr const char* REMOVED = "removed";
    static constexpr const char* REMOVED_FROM_STAGE = "removedFromStage";
    static constexpr const char* RESIZE = "resize";
    static constexpr const char* SOUND_COMPLETE = "soundComplete";
    static constexpr const char* TEXTURE_READY = "textureReady";

    // Values of eventPhase.
    static constexpr std::uint32_t CAPTURING_PHASE = 1;
    static constexpr std::uint32_t AT_TARGET = 2;
    static constexpr std::uint32_t BUBBLING_PHASE = 3;

    explicit Event(std::string type, bool bubbles = false, bool cancelable = false);
    ~Event() override;

    const std::string& type() const noexcept { return type_; }
    bool bubbles() const noexcept { return bubbles_; }
    bool cancelable() const noexcept { return cancelable_; }
    // The object the event was dispatched to; null before the first dispatch.
    EventDispatcher* target() const noexcept { return target_; }
    // The object whose listeners run at the moment; null outside a dispatch.
    EventDispatcher* currentTarget() const noexcept { return currentTarget_; }
    // 0 outside a dispatch, else CAPTURING_PHASE, AT_TARGET or BUBBLING_PHASE.
    std::uint32_t eventPhase() const noexcept { return eventPhase_; }

    // A fresh event of the same class and values, not yet dispatched. Dispatching an event that
    // has already been dispatched dispatches a clone of it.
    virtual lang::Ref<Event> clone() const;
    // "[Event type="enterFrame" bubbles=false cancelable=false eventPhase=2]".
    virtual std::string toString() const;

    // Marks the default action as cancelled; only for cancelable events.
    void preventDefault() noexcept {
        if (cancelable_) defaultPrevented_ = true;
    }
    bool isDefaultPrevented() const noexcept { return defaultPrevented_; }
    // No further listener at all, on this object or further along the propagation path.
    void stopImmediatePropagation() noexcept {
        stopsPropagation_ = true;
        stopsImmediatePropagation_ = true;
    }
    bool stopsPropagation() const noexcept { return stopsPropagation_; }
    bool stopsImmediatePropagation() const noexcept { return stopsImmediatePropagation_; }

protected:
    struct Field {
        const char* name;
        std::string text;
        bool quoted = false;
    };
    // "[ClassName type="t" bubbles=b cancelable=c eventPhase=p name=value ...]": the fields every
    // event writes, then the extra ones; quoted fields get double quotes.
    std::string formatToString(const char* className, std::initializer_list<Field> extra = {}) const;

private:
    friend class EventDispatcher;
    // Back to the undispatched state, keeping type and flags (for events the host reuses).
    void resetDispatchState() noexcept {
        target_ = nullptr;
        currentTarget_ = nullptr;
        eventPhase_ = 0;
        defaultPrevented_ = false;
        stopsPropagation_ = false;
        stopsImmediatePropagation_ = false;
    }

    std::string type_;
    bool bubbles_;
    bool cancelable_;
    bool defaultPrevented_ = false;
    bool stopsPropagation_ = false;
    bool stopsImmediatePropagation_ = false;
    std::uint32_t eventPhase_ = 0;
    EventDispatcher* target_ = nullptr;
    EventDispatcher* currentTarget_ = nullptr;
};

}  // namespace host::events
