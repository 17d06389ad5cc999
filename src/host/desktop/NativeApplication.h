#pragma once
// The application object: one per run (nativeApplication()), an event dispatcher that sends
// "activate" when the application comes to the foreground and "deactivate" when it leaves it,
// and the idle mode that keeps the screen awake.
//
// The back end reports focus changes through setActive; only a change of state sends an event,
// and each listener call is a boundary where an exception is reported and the next listener runs.

#include <functional>
#include <string>

#include "host/events/EventDispatcher.h"
#include "lang/Object.h"

namespace host::desktop {

class NativeApplication : public events::EventDispatcher {
public:
    // The application object, created on first use.
    static const lang::Ref<NativeApplication>& nativeApplication();

    // "normal" or "keepAwake" (SystemIdleMode). Any other value is an ArgumentError and changes
    // nothing.
    const std::string& systemIdleMode() const noexcept { return systemIdleMode_; }
    void setSystemIdleMode(const std::string& mode);

    // Called with the new mode whenever it changes (the back end turns the screen saver off and
    // on with it). An empty handler is allowed.
    using IdleModeHandler = std::function<void(const std::string& mode)>;
    void setIdleModeHandler(IdleModeHandler handler) { idleModeHandler_ = std::move(handler); }

    // Host side: whether the application is in the foreground. A change dispatches "activate" or
    // "deactivate"; setting the present state again does nothing. Starts active.
    bool isActive() const noexcept { return active_; }
    void setActive(bool active);

    // Replaces the application object by a fresh one (active, idle mode "normal", no listeners),
    // for tests.
    static void reset();

private:
    NativeApplication();
    friend lang::Ref<NativeApplication> makeNativeApplication();

    std::string systemIdleMode_;
    IdleModeHandler idleModeHandler_;
    bool active_ = true;
};

}  // namespace host::desktop
