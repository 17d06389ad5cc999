#pragma once
// The few calls the engine makes into the game shell: the touch hooks and cursor state that the
// touch processor drives, and the game's log. The game installs its implementation at start-up;
// until then (and in engine-only tests) a default stands in that keeps the cursor name, counts
// nothing and writes log text to the trace output.

#include <cstdint>

#include "lang/String.h"

namespace engine::display {
class DisplayObject;
}

namespace engine::core {

class GameHooks {
public:
    GameHooks() = default;
    GameHooks(const GameHooks&) = delete;
    GameHooks& operator=(const GameHooks&) = delete;
    virtual ~GameHooks() = default;

    // A touch begins (called before it is hit-tested).
    virtual void onMouseDown() {}
    // A touch ends, also by cancellation; target is the object it last targeted, or null.
    virtual void onMouseUp(display::DisplayObject* target) { (void)target; }

    // Name of the native mouse cursor last set (null at start).
    virtual lang::String cursor() const { return mCursor; }
    virtual void setCursor(const lang::String& name) { mCursor = name; }

    // Number of touches now down.
    virtual std::int32_t numPressedTouches() const { return 0; }

    // A pointer hovers over `target` (not null): its cursor name is shown, "auto" for none,
    // "buttonDown" for "button" while a touch is down; "ignore" leaves the cursor as it is, and
    // the native cursor is set only when the name differs from cursor().
    virtual void onHover(display::DisplayObject& target) { hoverRule(*this, target); }
    // The rule above on the cursor state of `hooks`.
    static void hoverRule(GameHooks& hooks, display::DisplayObject& target);

    // The game's logging function: one call per line. Null or empty text clears the on-screen log.
    virtual void log(const lang::String& text);

    // The hooks in force: the installed ones, or the default.
    static GameHooks& current() noexcept { return sCurrent ? *sCurrent : defaultHooks(); }
    // Installs hooks the caller keeps alive; null puts the default back.
    static void install(GameHooks* hooks) noexcept;

private:
    static GameHooks& defaultHooks() noexcept;

    lang::String mCursor;
    static inline GameHooks* sCurrent = nullptr;
};

}  // namespace engine::core
