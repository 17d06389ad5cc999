#include "engine/core/GameHooks.h"

#include "host/trace.h"

namespace engine::core {

void GameHooks::log(const lang::String& text) {
    if (!text.empty()) host::trace(text.value());
}

void GameHooks::install(GameHooks* hooks) noexcept { sCurrent = hooks; }

GameHooks& GameHooks::defaultHooks() noexcept {
    static GameHooks hooks;
    return hooks;
}

}  // namespace engine::core
