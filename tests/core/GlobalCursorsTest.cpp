// The native cursors of Global: registration in two sizes, and the cursor chosen as the pointer
// hovers, presses, drags and releases over objects with different cursor names, on the real
// engine's touch processing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/AppPictures.h"
#include "core/Global.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "host/events/MouseEvent.h"
#include "host/ui/Mouse.h"
#include "support/HeadlessEngine.h"

namespace {

using core::Global;
using host::events::MouseEvent;
using host::ui::Mouse;

const std::vector<std::string> kNames = {"button", "buttonDown", "auto", "walk", "walkUp", "up",
                                         "walkDown", "down", "walkRight", "right", "walkLeft", "left"};

class GlobalCursors : public ::testing::TestWithParam<int>, public km2test::HeadlessEngine {
protected:
    void SetUp() override {
        Global::installHooks();
        engine->start();
        auto* root = dynamic_cast<engine::display::Sprite*>(engine->root());
        ASSERT_TRUE(root);
        // The background (no cursor), a button, a walk stop and an object that leaves the
        // cursor alone, side by side.
        add(*root, 0, 0, 800, 600, nullptr);
        add(*root, 100, 100, 100, 100, "button");
        add(*root, 300, 100, 100, 100, "walk");
        add(*root, 500, 100, 100, 100, "ignore");
        Global::updateNativeCursor(GetParam());
        frame();
    }

    static void add(engine::display::Sprite& root, double x, double y, double w, double h, const char* cursor) {
        auto quad = lang::make<engine::display::Quad>(w, h);
        quad->setX(x);
        quad->setY(y);
        if (cursor) quad->setCursor(cursor);
        root.addChild(quad);
    }

    // One native mouse event, then the frame that processes it.
    void send(const std::string& type, double x, double y, bool down) {
        nativeStage().sendMouseEvent(type, x, y, down);
        frame();
    }

    std::size_t shownCount() { return runtime->cursors().shown().size(); }
    // Set 1 pictures, or set 2 ("...B_png").
    std::string picture(const std::string& base) const {
        return GetParam() == 1 ? base + "_png" : base + "B_png";
    }
};

TEST_P(GlobalCursors, EveryNameIsRegisteredWithThePicturesAndHotSpotOfItsSet) {
    const bool large = GetParam() != 1;
    EXPECT_EQ(Global::nativeCursorType, GetParam());
    EXPECT_EQ(Mouse::registeredCursors().size(), kNames.size());
    struct Row {
        const char* name;
        std::string picture;
        double hotX, hotY;
    } rows[] = {
        {"button", picture("packa"), large ? 12.0 : 8.0, large ? 11.0 : 8.0},
        {"buttonDown", picture("packa_klik"), large ? 12.0 : 8.0, large ? 11.0 : 8.0},
        {"auto", picture("krizek"), large ? 14.0 : 8.0, large ? 15.0 : 9.0},
        {"up", picture("up"), large ? 16.0 : 11.0, large ? 16.0 : 11.0},
        {"walkLeft", picture("left"), large ? 16.0 : 11.0, large ? 16.0 : 11.0},
    };
    for (const Row& row : rows) {
        const auto cursor = Mouse::registeredCursor(row.name);
        ASSERT_TRUE(cursor) << row.name;
        ASSERT_EQ(cursor->data.size(), 1u) << row.name;
        EXPECT_EQ(cursor->data[0], core::AppPictures::bitmapData(row.picture)) << row.name;
        EXPECT_EQ(cursor->hotSpot.x, row.hotX) << row.name;
        EXPECT_EQ(cursor->hotSpot.y, row.hotY) << row.name;
    }
    // An arrow is one description under both of its names.
    EXPECT_EQ(Mouse::registeredCursor("walkRight"), Mouse::registeredCursor("right"));

    // "walk": the twelve pictures in order at 30 per second, repeating.
    const auto walk = Mouse::registeredCursor("walk");
    ASSERT_TRUE(walk);
    ASSERT_EQ(walk->data.size(), 12u);
    EXPECT_EQ(walk->frameRate, 30);
    EXPECT_EQ(walk->hotSpot.x, large ? 17 : 14);
    EXPECT_EQ(walk->hotSpot.y, large ? 17 : 18);
    Global::setCursor("walk");
    for (int i = 0; i < 26; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "nozky%04d%s_png", i % 12 + 1, large ? "B" : "");
        EXPECT_EQ(runtime->cursors().pictureAt(i * 1000.0 / 30 + 1), core::AppPictures::bitmapData(name)) << i;
    }
}

TEST_P(GlobalCursors, HoverPressDragAndReleaseChooseTheCursor) {
    EXPECT_EQ(Mouse::cursor(), "auto");
    send(MouseEvent::MOUSE_MOVE, 50, 400, false);  // the pointer enters: its touch is made
    send(MouseEvent::MOUSE_MOVE, 150, 150, false);
    EXPECT_EQ(Mouse::cursor(), "button");
    EXPECT_EQ(Global::sCursor, "button");

    send(MouseEvent::MOUSE_DOWN, 150, 150, true);
    EXPECT_EQ(Mouse::cursor(), "buttonDown");
    EXPECT_EQ(Global::sNumPressedTouches, 1);

    // Dragging over the walk stop and the background: no hover while the button is down.
    send(MouseEvent::MOUSE_MOVE, 350, 150, true);
    send(MouseEvent::MOUSE_MOVE, 50, 400, true);
    EXPECT_EQ(Mouse::cursor(), "buttonDown");

    // Released over the walk stop: the cursor is read again for what lies under the pointer.
    send(MouseEvent::MOUSE_MOVE, 350, 150, true);
    send(MouseEvent::MOUSE_UP, 350, 150, false);
    EXPECT_EQ(Global::sNumPressedTouches, 0);
    EXPECT_EQ(Mouse::cursor(), "walk");
    EXPECT_EQ(Global::sCurTouchCursorType, "button");  // the touch's target is where it began

    // Hovering on over the same object sets nothing again.
    const std::size_t before = shownCount();
    send(MouseEvent::MOUSE_MOVE, 360, 160, false);
    send(MouseEvent::MOUSE_MOVE, 370, 170, false);
    EXPECT_EQ(shownCount(), before);

    // "ignore" leaves the cursor as it was; the background (no cursor) shows "auto".
    send(MouseEvent::MOUSE_MOVE, 550, 150, false);
    EXPECT_EQ(Mouse::cursor(), "walk");
    send(MouseEvent::MOUSE_MOVE, 50, 400, false);
    EXPECT_EQ(Mouse::cursor(), "auto");

    // A press away from the button and a drag onto it: "button" becomes "buttonDown" at once.
    send(MouseEvent::MOUSE_DOWN, 50, 400, true);
    EXPECT_EQ(Mouse::cursor(), "auto");
    Global::onHover(nullptr);  // no target: nothing
    auto button = lang::make<engine::display::Quad>(1, 1);
    button->setCursor("button");
    Global::onHover(button.get());
    EXPECT_EQ(Mouse::cursor(), "buttonDown");
    send(MouseEvent::MOUSE_UP, 150, 150, false);
    EXPECT_EQ(Mouse::cursor(), "button");
    EXPECT_EQ(runtime->cursors().current(), "button");
}

TEST_P(GlobalCursors, TheSetIsRegisteredOnceAndSwappedAcrossAScaleOfOne) {
    const std::size_t registrations = runtime->cursors().registrations();
    Global::setCursor("walk");
    Global::updateNativeCursor(GetParam());  // the set in place: nothing, the cursor stays
    EXPECT_EQ(runtime->cursors().registrations(), registrations);
    EXPECT_EQ(Mouse::cursor(), "walk");

    // A resize to a stage whose scale crosses 1 registers the other set and resets the cursor.
    if (GetParam() == 1) nativeStage().setStageSize(1200, 900);
    else nativeStage().setStageSize(800, 600);
    Global::onResize();
    EXPECT_EQ(Global::nativeCursorType, GetParam() == 1 ? 2 : 1);
    EXPECT_EQ(Mouse::cursor(), "auto");
    EXPECT_EQ(Global::sCursor, "auto");
    EXPECT_EQ(runtime->cursors().removals(), kNames.size());
    const auto hand = Mouse::registeredCursor("button");
    ASSERT_TRUE(hand);
    EXPECT_EQ(hand->data[0], core::AppPictures::bitmapData(GetParam() == 1 ? "packaB_png" : "packa_png"));
}

INSTANTIATE_TEST_SUITE_P(BothSizes, GlobalCursors, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? std::string("Normal") : std::string("Large"); });

}  // namespace
