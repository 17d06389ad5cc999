/*
 * Holds the default behaviour of the game hooks: logging to the trace output, the hover cursor
 * rule, and the switch between installed and default hooks.
 */
#include "engine/core/GameHooks.h"

#include <string>

#include "engine/display/DisplayObject.h"
#include "host/trace.h"
#include "host/ui/Mouse.h"

namespace engine::core {

void GameHooks::log(const lang::String& text) {
    // Empty text writes nothing in the default.
    if (!text.empty()) host::trace(text.value());
}

void GameHooks::hoverRule(GameHooks& hooks, display::DisplayObject& target) {
    const lang::String& wanted = target.cursor();
    std::string name;
    if (wanted.empty()) {
        name = "auto";
    } else if (wanted == "button") {
        // The default counts no touches, so it always picks "button".
        name = hooks.numPressedTouches() >= 1 ? "buttonDown" : "button";
    } else if (wanted == "ignore") {
        return;
    } else {
        name = wanted.value();
    }
    // The native cursor is set only when the name changes.
    if (hooks.cursor() == name) return;
    host::ui::Mouse::setCursor(name);
    hooks.setCursor(lang::String(name));
}

void GameHooks::install(GameHooks* hooks) noexcept { sCurrent = hooks; }

GameHooks& GameHooks::defaultHooks() noexcept {
    // Created on first use and kept for the whole run.
    static GameHooks hooks;
    return hooks;
}

}  // namespace engine::core
