/*
 * Checks the touch and log hooks that Global installs into GameHooks against a headless stage. A
 * press counts a touch and copies the pointer position; a release takes the cursor of its target
 * and, when the last touch ends, sends a bubbling mouseOver at the pointer. A press turns the
 * button cursor into buttonDown. Log text gains the runtime's time. A last test checks the default
 * hooks without this fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Global.h"
#include "engine/core/GameHooks.h"
#include "engine/display/Sprite.h"
#include "host/display/Stage.h"
#include "host/events/MouseEvent.h"
#include "host/headless/HeadlessRuntime.h"
#include "host/ui/Mouse.h"
#include "lang/Function.h"
#include "support/TraceCapture.h"

namespace {

using core::Global;
using engine::core::GameHooks;

// One mouseOver event as the stage listener saw it.
struct Hover {
    std::string type;
    bool bubbles, cancelable;
    double x, y;
};

class GlobalTouchHooks : public ::testing::Test {
protected:
    // Installs Global's hooks, places the pointer at 120, 45 and listens for mouseOver on the
    // stage.
    void SetUp() override {
        Global::installHooks();
        runtime.stage().setMousePosition(120, 45);
        runtime.stage().addEventListener(host::events::MouseEvent::MOUSE_OVER, overListener);
    }

    host::headless::HeadlessRuntime runtime;
    std::vector<Hover> hovers;
    lang::Function overListener{[this](host::events::MouseEvent* e) {
        hovers.push_back({e->type(), e->bubbles(), e->cancelable(), e->localX(), e->localY()});
    }};
};

TEST_F(GlobalTouchHooks, CountTouchesAndHoverThePointerWhenTheLastEnds) {
    GameHooks& hooks = GameHooks::current();
    hooks.onMouseDown();
    EXPECT_EQ(Global::sCurTouchCursorX, 120);
    EXPECT_EQ(Global::sCurTouchCursorY, 45);
    runtime.stage().setMousePosition(300, 200);
    hooks.onMouseDown();
    EXPECT_EQ(hooks.numPressedTouches(), 2);
    EXPECT_EQ(Global::sCurTouchCursorX, 300);

    hooks.onMouseUp(nullptr);  // one touch still down: no hover
    EXPECT_EQ(Global::sNumPressedTouches, 1);
    EXPECT_TRUE(hovers.empty());

    runtime.stage().setMousePosition(310, 210);
    // The hover uses the pointer's position at release, 310, 210, not its position at either
    // press.
    hooks.onMouseUp(nullptr);
    EXPECT_EQ(Global::sNumPressedTouches, 0);
    ASSERT_EQ(hovers.size(), 1u);
    EXPECT_EQ(hovers[0].type, "mouseOver");
    EXPECT_TRUE(hovers[0].bubbles);
    EXPECT_TRUE(hovers[0].cancelable);
    EXPECT_EQ(hovers[0].x, 310);
    EXPECT_EQ(hovers[0].y, 210);

    // The count is not clamped: an unmatched end goes below 0 and hovers nothing.
    hooks.onMouseUp(nullptr);
    EXPECT_EQ(hooks.numPressedTouches(), -1);
    EXPECT_EQ(hovers.size(), 1u);
}

TEST_F(GlobalTouchHooks, AnEndingTouchRemembersItsTargetsCursor) {
    lang::Ref<engine::display::Sprite> sensor = lang::make<engine::display::Sprite>();
    sensor->setCursor("walk");
    GameHooks::current().onMouseDown();
    GameHooks::current().onMouseUp(sensor.get());
    EXPECT_EQ(Global::sCurTouchCursorType, "walk");
    GameHooks::current().onMouseUp(nullptr);  // no target: kept
    EXPECT_EQ(Global::sCurTouchCursorType, "walk");
    sensor->setCursor(nullptr);
    // A target with a null cursor overwrites the kept cursor with null.
    GameHooks::current().onMouseUp(sensor.get());
    EXPECT_TRUE(Global::sCurTouchCursorType.isNull());
}

TEST_F(GlobalTouchHooks, APressTurnsTheButtonCursorIntoButtonDown) {
    GameHooks& hooks = GameHooks::current();
    EXPECT_TRUE(hooks.cursor().isNull());
    struct Case {
        const char* before;
        const char* after;
    };
    const Case cases[] = {{"button", "buttonDown"}, {"walk", "walk"}, {"auto", "auto"}};
    for (const Case& c : cases) {
        hooks.setCursor(c.before);
        host::ui::Mouse::setCursor(c.before);
        hooks.onMouseDown();
        EXPECT_EQ(Global::sCursor, c.after) << c.before;
        EXPECT_EQ(host::ui::Mouse::cursor(), c.after) << c.before;
    }
    Global::sCursor = nullptr;
    hooks.onMouseDown();  // a null cursor stays null
    EXPECT_TRUE(hooks.cursor().isNull());
    // The three cases and the last press add up to four touches.
    EXPECT_EQ(Global::sNumPressedTouches, 4);
}

TEST_F(GlobalTouchHooks, LogGoesThroughTheGamesLogFunction) {
    km2test::TraceCapture trace;
    runtime.advance(250);
    // The 250 ms the runtime advanced appears in the log prefix.
    GameHooks::current().log("[MEM] Free blocks:   1");
    EXPECT_EQ(trace.lines(), (std::vector<std::string>{"[LOG][250][MEM] Free blocks:   1"}));
}

TEST(GameHooksDefault, KeepsTheCursorAndTracesLogText) {
    GameHooks& hooks = GameHooks::current();
    km2test::TraceCapture trace;
    hooks.onMouseDown();
    // No Global hooks are installed: a press counts nothing, and log text is traced without the
    // time prefix, with empty text tracing nothing.
    EXPECT_EQ(hooks.numPressedTouches(), 0);
    const lang::String before = hooks.cursor();
    hooks.setCursor("walk");
    EXPECT_EQ(hooks.cursor(), "walk");
    hooks.setCursor(before);
    hooks.log("[MEM] Used bytes:    1024");
    hooks.log("");
    EXPECT_EQ(trace.lines(), (std::vector<std::string>{"[MEM] Used bytes:    1024"}));
}

}  // namespace
