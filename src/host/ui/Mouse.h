#pragma once
// The native mouse cursor: whether the device shows a pointer, the name of the cursor it shows
// ("auto" at start), and the cursor pictures registered by name.
//
// What the pointer looks like is the back end's business: the current runtime's CursorHost hears
// of every registration, removal and cursor choice (the window draws colour cursors from the
// registered pictures; headless runs record the calls). Without a runtime the state is kept all
// the same. Names with no registered picture are kept as they are; a back end shows its
// standard arrow (or its hand for "button") for them.

#include <map>
#include <string>

#include "host/ui/MouseCursorData.h"
#include "lang/Object.h"

namespace host::ui {

// What shows the native cursor.
class CursorHost {
public:
    virtual ~CursorHost() = default;
    // `name` now has these pictures (replacing any it had).
    virtual void cursorRegistered(const std::string& name, const lang::Ref<MouseCursorData>& cursor) = 0;
    // `name` has no pictures any more.
    virtual void cursorUnregistered(const std::string& name) = 0;
    // The cursor `name` is to be shown (called for every assignment, also of the same name).
    virtual void cursorShown(const std::string& name) = 0;
};

class Mouse {
public:
    Mouse() = delete;

    // True when the device has a pointer with a visible cursor; the back end sets it.
    static bool supportsCursor() noexcept { return sSupportsCursor; }
    static void setSupportsCursor(bool supported) noexcept { sSupportsCursor = supported; }

    // Name of the cursor shown.
    static const std::string& cursor() noexcept { return sCursor; }
    static void setCursor(std::string name);

    // Registers the pictures of `cursor` under `name`; a null cursor or one without pictures is
    // an ArgumentError. Registering a name again replaces its pictures (the description is
    // shared, not copied: change it only before registering).
    static void registerCursor(const std::string& name, const lang::Ref<MouseCursorData>& cursor);
    // Forgets the pictures of `name`; an unknown name does nothing.
    static void unregisterCursor(const std::string& name);
    // The pictures registered under `name`, or null.
    static lang::Ref<MouseCursorData> registeredCursor(const std::string& name);
    static const std::map<std::string, lang::Ref<MouseCursorData>>& registeredCursors() noexcept { return sCursors; }

    // Back to the start state (tests).
    static void reset();

private:
    static inline bool sSupportsCursor = true;
    static inline std::string sCursor = "auto";
    static inline std::map<std::string, lang::Ref<MouseCursorData>> sCursors;
};

}  // namespace host::ui
