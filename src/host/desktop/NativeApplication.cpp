/*
 * Implements the single application object: a function-local static holds it and reset() swaps in
 * a fresh one. Each setter changes state only on a real change, and only then tells the idle-mode
 * handler or dispatches "activate" or "deactivate".
 */
#include "host/desktop/NativeApplication.h"

#include "host/desktop/SystemIdleMode.h"
#include "host/events/Event.h"
#include "lang/Error.h"

namespace host::desktop {

// The friend declaration in the class lets this function reach the private constructor.
lang::Ref<NativeApplication> makeNativeApplication() { return lang::Ref<NativeApplication>(new NativeApplication()); }

namespace {

// Created on the first call; C++ makes this initialisation happen once even when threads race.
lang::Ref<NativeApplication>& instance() {
    static lang::Ref<NativeApplication> app = makeNativeApplication();
    return app;
}

}  // namespace

NativeApplication::NativeApplication() : systemIdleMode_(SystemIdleMode::NORMAL) {}

const lang::Ref<NativeApplication>& NativeApplication::nativeApplication() { return instance(); }

// Later calls to nativeApplication() return the new object.
void NativeApplication::reset() { instance() = makeNativeApplication(); }

void NativeApplication::setSystemIdleMode(const std::string& mode) {
    // Validation comes first, so a bad mode leaves the stored mode alone and never reaches the
    // handler.
    if (mode != SystemIdleMode::NORMAL && mode != SystemIdleMode::KEEP_AWAKE)
        throw lang::ArgumentError("Invalid systemIdleMode: " + mode);
    if (mode == systemIdleMode_) return;
    systemIdleMode_ = mode;
    if (idleModeHandler_) idleModeHandler_(systemIdleMode_);
}

void NativeApplication::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    // active_ is updated before dispatching, so listeners already read the new isActive().
    dispatchNativeEvent(lang::make<events::Event>(active ? events::Event::ACTIVATE : events::Event::DEACTIVATE));
}

}  // namespace host::desktop
