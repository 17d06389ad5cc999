// The cursor side of Global: the native cursors in two sizes, the touch hooks that the engine's
// touch processing calls, the hover rule and the refresh of the cursor under a resting pointer.

#include <cstdio>

#include "core/AppPictures.h"
#include "core/Global.h"
#include "engine/core/Engine.h"
#include "engine/core/GameHooks.h"
#include "engine/display/DisplayObject.h"
#include "host/Runtime.h"
#include "host/display/Bitmap.h"
#include "host/display/Stage.h"
#include "host/events/MouseEvent.h"
#include "host/ui/Mouse.h"
#include "host/ui/MouseCursorData.h"

namespace core {

namespace {

// The native stage of the current engine instance; without one (start-up, tests of the hooks
// alone) the runtime's stage, which is the object the engine is given.
host::display::Stage* pointerStage() {
    if (engine::core::Engine* current = engine::core::Engine::current()) {
        if (host::display::Stage* stage = current->nativeStage()) return stage;
    }
    host::Runtime* runtime = host::Runtime::current();
    return runtime ? &runtime->stage() : nullptr;
}

// Builds the twelve frame names of the animated row, numbered 1 to 12 with four zero-padded digits
// before the suffix. For example, i = 3 with suffix "B" gives "nozky0003B_png".
std::vector<std::string> walkPictures(const char* suffix) {
    std::vector<std::string> names;
    for (int i = 1; i <= 12; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "nozky%04d%s_png", i, suffix);
        names.emplace_back(name);
    }
    return names;
}

// Global's cursor state seen as the engine's hook state, so that the hover rule has one home.
class CursorState final : public engine::core::GameHooks {
public:
    // Each accessor reads or writes Global's statics directly, so the hover rule and the rest of
    // Global always see the same cursor and touch count.
    lang::String cursor() const override { return Global::sCursor; }
    void setCursor(const lang::String& name) override { Global::sCursor = name; }
    std::int32_t numPressedTouches() const override { return Global::sNumPressedTouches; }
};

}  // namespace

// Each row holds its names, the picture list for each set, the hot spot for each set and a frame
// rate. The table is built once, on the first call. Only the row whose twelve frames come from
// walkPictures animates, at 30; a rate of 0 leaves the cursor's own default untouched.
const std::vector<Global::CursorPictures>& Global::cursorTable() {
    static const std::vector<CursorPictures> table = {
        {{"button"}, {"packa_png"}, {"packaB_png"}, {8, 8}, {12, 11}, 0},
        {{"buttonDown"}, {"packa_klik_png"}, {"packa_klikB_png"}, {8, 8}, {12, 11}, 0},
        {{"auto"}, {"krizek_png"}, {"krizekB_png"}, {8, 9}, {14, 15}, 0},
        {{"walk"}, walkPictures(""), walkPictures("B"), {14, 18}, {17, 17}, 30},
        {{"walkUp", "up"}, {"up_png"}, {"upB_png"}, {11, 11}, {16, 16}, 0},
        {{"walkDown", "down"}, {"down_png"}, {"downB_png"}, {11, 11}, {16, 16}, 0},
        {{"walkRight", "right"}, {"right_png"}, {"rightB_png"}, {11, 11}, {16, 16}, 0},
        {{"walkLeft", "left"}, {"left_png"}, {"leftB_png"}, {11, 11}, {16, 16}, 0},
    };
    return table;
}

// Calling this again with the type already in use does nothing. Otherwise every known name is
// unregistered before the rows are registered again, so no cursor from the other set survives.
void Global::updateNativeCursor(std::int32_t type) {
    if (type == nativeCursorType) return;
    for (const char* name : {"button", "buttonDown", "auto", "walk", "walkUp", "up", "walkDown", "down", "walkRight",
                             "right", "walkLeft", "left"}) {
        host::ui::Mouse::unregisterCursor(name);
    }
    // Type 1 takes the first picture set and hot spot of each row, and any other type takes the
    // second set. A row with several names registers the same cursor object under each of its
    // names.
    const bool normal = type == 1;
    for (const CursorPictures& row : cursorTable()) {
        auto cursor = lang::make<host::ui::MouseCursorData>();
        cursor->hotSpot = normal ? row.hotSpot1 : row.hotSpot2;
        for (const std::string& picture : normal ? row.set1 : row.set2) {
            cursor->data.push_back(AppPictures::bitmap(picture)->bitmapData());
        }
        if (row.frameRate > 0) cursor->frameRate = row.frameRate;
        for (const char* name : row.names) host::ui::Mouse::registerCursor(name, cursor);
    }
    nativeCursorType = type;
    // Reapplies a cursor once the registrations are replaced, so the pointer does not keep a
    // picture from the old set.
    setCursor("auto");
}

void Global::setCursor(const lang::String& cursor) {
    host::ui::Mouse::setCursor(cursor.str());
    sCursor = cursor;
}

void Global::onHover(engine::display::DisplayObject* target) {
    if (!target) return;
    // A single stateless adapter is shared by every call, because all of its state lives in
    // Global's statics.
    static CursorState state;
    engine::core::GameHooks::hoverRule(state, *target);
}

void Global::onMouseDown() {
    // Counts presses so that a second finger going down keeps the count above one. A "button"
    // cursor turns into "buttonDown" only while it is shown; the stage position of the press is
    // kept when a stage exists.
    ++sNumPressedTouches;
    if (sCursor == "button") setCursor("buttonDown");
    if (host::display::Stage* stage = pointerStage()) {
        sCurTouchCursorX = stage->mouseX();
        sCurTouchCursorY = stage->mouseY();
    }
}

void Global::onMouseUp(engine::display::DisplayObject* target) {
    // The cursor is refreshed only when the last press is released. The target's cursor is
    // recorded after that refresh.
    --sNumPressedTouches;
    if (sNumPressedTouches == 0) updateCursor();
    if (target) sCurTouchCursorType = target->cursor();
}

void Global::updateCursor() {
    host::display::Stage* stage = pointerStage();
    if (!stage) return;
    // Dispatches a MOUSE_OVER event with the pointer's current stage coordinates, so that
    // mouse-over listeners on the stage pick the cursor again without the pointer having to move.
    stage->dispatchEvent(lang::make<host::events::MouseEvent>(host::events::MouseEvent::MOUSE_OVER, true, true,
                                                              stage->mouseX(), stage->mouseY()));
}

}  // namespace core
