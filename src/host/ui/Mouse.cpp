/*
 * Keeps cursor state in Mouse's statics and forwards each change to the current runtime's
 * CursorHost, when there is one. State is updated before the host is told, so changes are still
 * recorded without a runtime.
 */
#include "host/ui/Mouse.h"

#include <utility>

#include "host/Runtime.h"
#include "lang/Error.h"

namespace host::ui {

namespace {

CursorHost* currentHost() {
    Runtime* runtime = Runtime::current();
    // Null when no runtime is current or it has no cursor host; callers then skip notifying.
    return runtime ? runtime->cursorHost() : nullptr;
}

}  // namespace

void Mouse::setCursor(std::string name) {
    sCursor = std::move(name);
    if (CursorHost* host = currentHost()) host->cursorShown(sCursor);
}

void Mouse::registerCursor(const std::string& name, const lang::Ref<MouseCursorData>& cursor) {
    // The whole description is checked before it is stored, so a null picture leaves any earlier
    // registration of the name intact.
    if (!cursor || cursor->data.empty()) throw lang::ArgumentError("Error #2007: Parameter cursor must be non-null.", 2007);
    for (const auto& picture : cursor->data) {
        if (!picture) throw lang::ArgumentError("Error #2007: Parameter data must be non-null.", 2007);
    }
    sCursors[name] = cursor;
    if (CursorHost* host = currentHost()) host->cursorRegistered(name, cursor);
}

void Mouse::unregisterCursor(const std::string& name) {
    // Unknown names return early, so the host only hears of removals for names it was told were
    // registered.
    if (sCursors.erase(name) == 0) return;
    if (CursorHost* host = currentHost()) host->cursorUnregistered(name);
}

lang::Ref<MouseCursorData> Mouse::registeredCursor(const std::string& name) {
    const auto it = sCursors.find(name);
    return it == sCursors.end() ? nullptr : it->second;
}

// The host is not notified of the reset.
void Mouse::reset() {
    sSupportsCursor = true;
    sCursor = "auto";
    sCursors.clear();
}

}  // namespace host::ui
