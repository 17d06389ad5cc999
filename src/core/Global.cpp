#include "core/Global.h"

#include "display/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameHooks.h"
#include "engine/display/DisplayObject.h"
#include "host/Runtime.h"
#include "host/display/Stage.h"
#include "host/events/MouseEvent.h"
#include "host/ui/Mouse.h"
#include "lang/Object.h"
#include "log.h"

namespace core {

namespace {

// The native stage of the current engine instance; without one (start-up, tests of the hooks alone)
// the runtime's stage, which is the object the engine is given.
host::display::Stage* nativeStage() {
    if (engine::core::Engine* current = engine::core::Engine::current()) {
        if (host::display::Stage* stage = current->nativeStage()) return stage;
    }
    host::Runtime* runtime = host::Runtime::current();
    return runtime ? &runtime->stage() : nullptr;
}

// What the engine calls in the game.
class GlobalHooks final : public engine::core::GameHooks {
public:
    void onMouseDown() override { Global::onMouseDown(); }
    void onMouseUp(engine::display::DisplayObject* target) override { Global::onMouseUp(target); }
    lang::String cursor() const override { return Global::sCursor; }
    void setCursor(const lang::String& name) override { Global::sCursor = name; }
    std::int32_t numPressedTouches() const override { return Global::sNumPressedTouches; }
    void log(const lang::String& text) override { game::log(text); }
};

}  // namespace

void Global::onMouseDown() {
    ++sNumPressedTouches;
    if (sCursor == "button") {
        host::ui::Mouse::setCursor("buttonDown");
        sCursor = "buttonDown";
    }
    if (host::display::Stage* stage = nativeStage()) {
        sCurTouchCursorX = stage->mouseX();
        sCurTouchCursorY = stage->mouseY();
    }
}

void Global::onMouseUp(engine::display::DisplayObject* target) {
    --sNumPressedTouches;
    if (sNumPressedTouches == 0) updateCursor();
    if (target) sCurTouchCursorType = target->cursor();
}

void Global::updateCursor() {
    host::display::Stage* stage = nativeStage();
    if (!stage) return;
    stage->dispatchEvent(lang::make<host::events::MouseEvent>(host::events::MouseEvent::MOUSE_OVER, true, true,
                                                              stage->mouseX(), stage->mouseY()));
}

void Global::installHooks() {
    static GlobalHooks hooks;
    engine::core::GameHooks::install(&hooks);
    display::Debug::install();
}

void Global::reset() {
    sCursor = nullptr;
    sNumPressedTouches = 0;
    sCurTouchCursorX = std::numeric_limits<double>::quiet_NaN();
    sCurTouchCursorY = std::numeric_limits<double>::quiet_NaN();
    sCurTouchCursorType = nullptr;
    main = nullptr;
    display::Debug::resetForTests();
}

}  // namespace core
