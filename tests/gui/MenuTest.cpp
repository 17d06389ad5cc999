// The pull-down menu in the running game: layout by stage size, open and close by tap and by
// drag through its touch states, the sound turned down while open and following a drag, the
// pages, slot buttons that load their level behind the fade, and the star handle's glow.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Kelpmoor2.h"
#include "Main.h"
#include "States.h"
#include "core/Global.h"
#include "display/TimelineMovie.h"
#include "engine/core/Engine.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/events/TouchPhase.h"
#include "engine/events/TouchProcessor.h"
#include "gui/Hvezda.h"
#include "gui/Menu.h"
#include "gui/MenuBtn.h"
#include "host/display/Stage.h"
#include "host/geom/Rectangle.h"
#include "host/system/Capabilities.h"
#include "support/LevelSamples.h"
#include "support/ShellFixture.h"

namespace {

using core::Global;
using engine::events::TouchPhase;
using gui::Menu;

class MenuTest : public km2test::ShellTest {
protected:
    void SetUp() override {
        writeLevel("Univerzal");
        km2test::menuPack().save(dir.dataDir() / "Univerzal_A.lvl");
        writeLevel("Logo");
        writeLevel("Sopouch");
        registerRecordingScenes();
        host::system::Capabilities::setScreenDPI(96);
        startMain();
        ASSERT_GE(runUntil([] { return static_cast<bool>(Global::currentScene); }), 0);
        runtime.stage().setStageSize(2048, 1536);
        seconds(2.0);  // the menu's fade-in and the first fade are done
        menu = Global::instance().guiMenu.get();
        ASSERT_TRUE(menu);
        ASSERT_TRUE(menu->btnHvezda && menu->btnHvezda->imgStar);
        ASSERT_TRUE(menu->menuSlots);
        H = 1536;
        D = Global::scaleByDPI();
        B = menu->mScale * 85 * D;
    }

    engine::events::TouchProcessor& touches() { return *main->mEngine->touchProcessor(); }
    // Frames of 50 ms.
    void seconds(double s) { runtime.runFrames(static_cast<int>(std::lround(s / 0.05)), 50.0); }
    // The centre of an object on the stage.
    host::geom::Point centre(engine::display::DisplayObject* object) {
        const host::geom::Rectangle r = object->getBounds(main->mEngine->stage());
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    void touch(const char* phase, const host::geom::Point& at, double dy = 0, std::int32_t id = 1) {
        touches().enqueue(id, phase, at.x, at.y + dy);
        runtime.runFrames(1, 50.0);
    }
    void tap(engine::display::DisplayObject* object) {
        const host::geom::Point at = centre(object);
        touch(TouchPhase::BEGAN, at);
        touch(TouchPhase::ENDED, at);
    }
    engine::display::DisplayObject* star() { return menu->btnHvezda->imgStar.get(); }
    display::TimelineMovie* slot(int n) {
        return dynamic_cast<display::TimelineMovie*>(menu->menuSlots->getChildAt(n));
    }

    Menu* menu = nullptr;
    double H = 0, D = 1, B = 0;
};

TEST_F(MenuTest, TheLayoutFollowsTheStage) {
    struct Case {
        int w, h;
        double scale;
    };
    for (const Case& c : std::vector<Case>{{2048, 1536, 1.423}, {2436, 1125, 1.042}, {1920, 1080, 1.0}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        runtime.stage().setStageSize(c.w, c.h);
        const double b = c.scale * 85 * Global::scaleByDPI();
        EXPECT_DOUBLE_EQ(menu->mScale, c.scale);
        EXPECT_EQ(menu->mMaxY, std::floor(c.h - b));
        EXPECT_EQ(menu->y(), 0);
        EXPECT_EQ(menu->container->y(), -c.h);
        EXPECT_EQ(menu->imgBackground->width(), c.w + 2);
        // The star hangs at the top right, inside the screen.
        const host::geom::Rectangle s = menu->btnHvezda->getBounds(main->mEngine->stage());
        EXPECT_GT(s.x, c.w / 2.0);
        EXPECT_LE(s.x + s.width, c.w + 1e-9);
        EXPECT_GT(s.y + s.height, 0);
        // The page bar's button sits centred above the panel's bottom edge.
        EXPECT_NEAR(menu->btnInfo->x() + menu->btnClose->width() / 2, c.w / 2.0, 1e-9);
    }
    // Open, a resize keeps it open at the new height.
    ASSERT_TRUE(menu->open(false, true));
    runtime.stage().setStageSize(2048, 1536);
    EXPECT_EQ(menu->y(), menu->mMaxY);
    EXPECT_NEAR(menu->container->y(), B - H, 1e-9);
}

TEST_F(MenuTest, ATapOnTheStarOpensAndASecondTapCloses) {
    // Closed from the start, the panel is hidden, as after every close.
    EXPECT_FALSE(menu->container->visible());
    touch(TouchPhase::BEGAN, centre(star()));
    // At touch-down: the star glows and the bar slides into view; the menu itself stays.
    EXPECT_EQ(menu->touchId(), 1);
    EXPECT_TRUE(menu->btnHvezda->isGlowing());
    EXPECT_TRUE(menu->container->visible());
    seconds(0.25);
    EXPECT_NEAR(menu->container->y(), B - H + menu->mMaxYOfs, 1e-9);
    EXPECT_EQ(menu->y(), 0);
    EXPECT_FALSE(menu->open(true, true));  // refused while the touch is followed
    EXPECT_EQ(menu->mOpenState, Menu::kClosed);

    touch(TouchPhase::ENDED, centre(star()));
    EXPECT_EQ(menu->touchId(), -1);
    EXPECT_TRUE(menu->isOpen());
    EXPECT_EQ(Global::globalVolume(), Menu::sMenuVolume);
    seconds(0.25);
    EXPECT_EQ(menu->y(), menu->mMaxY);

    tap(star());
    EXPECT_EQ(menu->mOpenState, Menu::kClosed);
    EXPECT_FALSE(menu->btnHvezda->isGlowing());
    EXPECT_TRUE(menu->container->visible());  // until the panel's slide ends
    seconds(0.25);
    EXPECT_EQ(menu->y(), 0);
    EXPECT_EQ(menu->container->y(), -H);
    EXPECT_FALSE(menu->container->visible());
    EXPECT_EQ(Global::globalVolume(), 1.0);
}

TEST_F(MenuTest, ADragOpensOrClosesByItsLastStep) {
    struct Case {
        const char* what;
        std::vector<double> moves;  // offsets from the touch-down point, in units of D
        std::int32_t state;
    };
    const std::vector<Case> cases = {
        {"down", {25, 50}, Menu::kOpen},
        {"down, then a step up", {25, 60, 45}, Menu::kClosed},
        {"a wobble under 20 is a tap on the star", {15, 5}, Menu::kOpen},
        {"dragged by at most 10 ends open", {25, 33}, Menu::kOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        menu->close(false);
        const host::geom::Point at = centre(star());
        touch(TouchPhase::BEGAN, at);
        for (double m : c.moves) touch(TouchPhase::MOVED, at, m * D);
        touch(TouchPhase::ENDED, at, c.moves.back() * D);
        EXPECT_EQ(menu->mOpenState, c.state);
        EXPECT_FALSE(menu->bWasMoved);
        seconds(0.25);
        EXPECT_EQ(menu->y(), c.state == Menu::kOpen ? menu->mMaxY : 0);
    }
}

TEST_F(MenuTest, TheSoundFollowsTheDraggedPanel) {
    const host::geom::Point at = centre(star());
    touch(TouchPhase::BEGAN, at);
    touch(TouchPhase::MOVED, at, 30);   // becomes a drag; the menu has not moved yet
    EXPECT_EQ(menu->y(), 0);
    touch(TouchPhase::MOVED, at, 630);  // the menu follows: y 600
    EXPECT_EQ(menu->y(), 600);
    // 1 - round(100 * (600 + 85 S) / mMaxY) / 100
    EXPECT_NEAR(Global::globalVolume(), 1 - std::round(100 * (600 + 85 * menu->mScale) / menu->mMaxY) / 100, 1e-12);
    EXPECT_GT(Global::globalVolume(), Menu::sMenuVolume);
    EXPECT_LT(Global::globalVolume(), 1.0);
    touch(TouchPhase::MOVED, at, 5000);  // never below mMaxY; the volume bottoms out
    EXPECT_EQ(menu->y(), menu->mMaxY);
    EXPECT_EQ(Global::globalVolume(), Menu::sMenuVolume);
    touch(TouchPhase::MOVED, at, -3000);  // no upper limit while dragged; the volume tops out
    EXPECT_EQ(Global::globalVolume(), 1.0);
    touch(TouchPhase::ENDED, at, -3000);
    EXPECT_EQ(menu->mOpenState, Menu::kClosed);
    seconds(0.25);
    EXPECT_EQ(menu->y(), 0);
    EXPECT_EQ(Global::globalVolume(), 1.0);
}

TEST_F(MenuTest, TapsOnTheOpenPanelSwitchPagesAndKeepItOpen) {
    ASSERT_TRUE(menu->open(false, true));
    ASSERT_TRUE(menu->btnInfo->visible());
    tap(menu->btnInfo.get());
    EXPECT_TRUE(menu->isOpen());
    EXPECT_EQ(menu->menuSlots->alpha(), 0);
    EXPECT_EQ(menu->menuCredits->alpha(), 1);
    EXPECT_TRUE(menu->btnClose->visible());
    EXPECT_FALSE(menu->btnInfo->visible());
    // The slot page takes no touches while hidden; a tap on the sheet keeps the panel open.
    tap(slot(0));
    EXPECT_TRUE(menu->isOpen());
    tap(menu->btnClose.get());
    EXPECT_EQ(menu->menuSlots->alpha(), 1);
    EXPECT_EQ(menu->menuCredits->alpha(), 0);
    // Closing selects the slot page again for the next opening.
    tap(menu->btnInfo.get());
    menu->close(true);
    seconds(0.25);
    EXPECT_EQ(menu->menuSlots->alpha(), 1);
    EXPECT_TRUE(menu->btnInfo->visible());
}

TEST_F(MenuTest, AReachedSlotIsAButtonThatLoadsItsLevel) {
    // A first start: no slot reached.
    for (int n = 0; n < 12; ++n) EXPECT_NE(slot(n)->name(), "Slot" + std::to_string(n)) << n;
    Global::addAchievement("Sopouch");
    EXPECT_EQ(game::States::maxLevel, 3);
    display::TimelineMovie* button = slot(3);
    EXPECT_EQ(button->name(), "Slot3");
    EXPECT_TRUE(button->touchable());
    EXPECT_EQ(button->currentFrame(), 2);
    ASSERT_GT(button->numChildren(), 0);
    EXPECT_EQ(button->getChildAt(0)->cursor(), "button");

    ASSERT_TRUE(menu->open(false, true));
    tap(slot(4));  // not reached: nothing loads
    EXPECT_TRUE(Global::instance().lastScenePosition.isNull());
    tap(button);
    EXPECT_EQ(Global::instance().lastScenePosition, "Load");
    EXPECT_EQ(menu->slotToLoad, 3);
    EXPECT_TRUE(menu->isOpen());  // it stays open during the fade
    ASSERT_GE(runUntil([] { return Global::currentLevel == "Sopouch" && Global::currentScene; }, 200), 0);
    EXPECT_EQ(menu->mOpenState, Menu::kClosed);
    EXPECT_TRUE(Global::instance().lastScenePosition.isNull());
}

TEST_F(MenuTest, TheStarGlowsInThenPulsesUntilSwitchedOff) {
    auto star = lang::make<gui::Hvezda>();
    root()->addChild(star);
    engine::display::Image* glow = star->imgGlow.get();
    ASSERT_TRUE(glow);
    EXPECT_EQ(glow->alpha(), 0);
    star->glowing(true);
    seconds(0.1);
    EXPECT_GT(glow->alpha(), 0.5);  // eased out: past half way at half time
    EXPECT_LT(glow->alpha(), 1);
    star->glowing(true);  // again: starts over from where the glow stands
    seconds(0.1);
    EXPECT_LT(glow->alpha(), 1);
    seconds(0.1);
    EXPECT_NEAR(glow->alpha(), 1, 1e-9);
    seconds(1.0);  // one pulse down
    EXPECT_NEAR(glow->alpha(), 0.2, 1e-9);
    seconds(1.0);  // and up again
    EXPECT_NEAR(glow->alpha(), 1, 1e-9);
    seconds(0.5);
    const double during = glow->alpha();
    EXPECT_GT(during, 0.2);
    EXPECT_LT(during, 1);
    star->glowing(false);
    seconds(0.1);
    EXPECT_LT(glow->alpha(), during);
    seconds(0.1);
    EXPECT_NEAR(glow->alpha(), 0, 1e-9);
    seconds(2.0);  // the pulse is over
    EXPECT_NEAR(glow->alpha(), 0, 1e-9);
}

TEST_F(MenuTest, AMenuButtonCrossFadesFromWhereItStands) {
    auto button = lang::make<gui::MenuBtn>();
    auto normal = lang::make<engine::display::Quad>(10, 10);
    auto active = lang::make<engine::display::Quad>(10, 10);
    button->addChild(normal);
    button->addChild(active);
    button->setActive(true);
    EXPECT_TRUE(button->active());
    seconds(0.5);
    EXPECT_NEAR(normal->alpha(), 0, 1e-9);
    EXPECT_NEAR(active->alpha(), 1, 1e-9);
    button->setActive(false);
    seconds(0.2);
    const double midway = normal->alpha();
    EXPECT_GT(midway, 0);
    button->setActive(true);  // the running fade is dropped; the new one starts at `midway`
    runtime.runFrames(1, 1.0);
    EXPECT_NEAR(normal->alpha(), midway, 0.05);
    seconds(0.5);
    EXPECT_NEAR(normal->alpha(), 0, 1e-9);
    EXPECT_NEAR(active->alpha(), 1, 1e-9);
}

TEST_F(MenuTest, ADelayedCloseIsCancelledByATouch) {
    ASSERT_TRUE(menu->open(false, true));
    menu->closeDelayed(100);
    seconds(0.2);
    EXPECT_EQ(menu->mOpenState, Menu::kClosed);

    ASSERT_TRUE(menu->open(false, true));
    menu->closeDelayed(100);
    tap(menu->imgBackground.get());
    seconds(0.2);
    EXPECT_TRUE(menu->isOpen());
}

}  // namespace
