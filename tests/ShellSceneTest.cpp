// The running game: fades to and from black, the scene switch behind them, the level table
// guard, screen factors on resize, the device check and the keys.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "Kelpmoor2.h"
#include "Main.h"
#include "States.h"
#include "core/Assets.h"
#include "core/Global.h"
#include "display/ITimelineShell.h"
#include "engine/display/Sprite.h"
#include "engine/core/Engine.h"
#include "gui/Menu.h"
#include "host/display/Stage.h"
#include "host/system/Capabilities.h"
#include "support/ShellFixture.h"

namespace {

using core::Global;
using game::Kelpmoor2;

// The game started: the logo scene runs, its fade from black has ended.
class RunningGame : public km2test::ShellTest {
protected:
    void SetUp() override {
        writeLevel("Univerzal");
        writeLevel("Logo");
        registerRecordingScenes();
        startMain();
        ASSERT_GE(runUntil([] { return static_cast<bool>(Global::currentScene); }), 0);
        runtime.runFrames(100);  // the menu and the first fade are done
        record.clear();
    }
    Global& global() { return Global::instance(); }
    engine::display::Quad* quad() { return global().qZatmivacka.get(); }
    std::int32_t indexIn(engine::display::DisplayObject* o) { return root()->getChildIndex(o); }
    // Frames of `ms` ms (one frame at 60 fps by default).
    void frames(int n, double ms = 1000.0 / 60.0) { runtime.runFrames(n, ms); }
};

TEST_F(RunningGame, TheFirstFadeEndedBelowTheMenuAndTheSceneHeardOfIt) {
    // The scene's own fade from black began before the menu existed: the quad went on top, the
    // menu above it; at the end it left the root.
    ASSERT_TRUE(quad());
    EXPECT_FALSE(quad()->parent());
    EXPECT_EQ(root()->numChildren(), 2);  // scene, menu
}

TEST_F(RunningGame, AFadeToBlackCoversTheSceneButNotTheMenu) {
    global().zatmeni(true, 2.0, "Les", "Kompotarna");
    EXPECT_EQ(indexIn(quad()), 1);
    EXPECT_EQ(indexIn(global().guiMenu.get()), 2);
    EXPECT_EQ(indexIn(Global::currentScene.get()), 0);
    EXPECT_EQ(quad()->alpha(), 0);
    EXPECT_EQ(global().lastScenePosition, "Kompotarna");
    frames(60);  // 1 s of 2 ("easeIn" is cubic: an eighth)
    EXPECT_NEAR(quad()->alpha(), 0.125, 0.02);

    // A fade from black replaces it: from opaque, and the first one never ends.
    global().zatmeni(false, 1.5);
    EXPECT_EQ(quad()->alpha(), 1);
    EXPECT_EQ(global().lastScenePosition, "Kompotarna");
    frames(95);
    EXPECT_FALSE(quad()->parent());
    EXPECT_EQ(record, (std::vector<std::string>{"Logo.label:onZatmeni"})) << ::testing::PrintToString(record);
    EXPECT_FALSE(Global::isLoadingScene);
    EXPECT_EQ(Global::currentLevel, "Logo");

    // An empty arrival leaves the last one; a time of 0 jumps to black and loads nothing.
    global().zatmeni(true, 0, "Les", "");
    EXPECT_EQ(quad()->alpha(), 1);
    EXPECT_EQ(global().lastScenePosition, "Kompotarna");
    frames(30);
    EXPECT_EQ(Global::currentLevel, "Logo");
    EXPECT_EQ(record.size(), 1u);
}

TEST_F(RunningGame, TimelineLabelsAndNamedChildrenReachTheRunningScene) {
    display::ITimelineShell& shell = display::ITimelineShell::current();
    auto named = lang::make<engine::display::Sprite>();
    named->setName("Dvere");
    shell.onAddNamedObject(named.get());
    shell.onGlobalAnimLabel(nullptr, "konec");
    EXPECT_EQ(record, (std::vector<std::string>{"Logo.named:Dvere", "Logo.label:konec"}));
    EXPECT_TRUE(traced("GLOBAL NAMED: Dvere"));
    EXPECT_EQ(shell.globalVolume(), 1.0);
    Global::setGlobalVolume(0.4);
    EXPECT_EQ(shell.globalVolume(), 0.4);
    // Between scenes nothing reaches a scene; the named child is still traced.
    Global::currentScene = nullptr;
    named->setName("Okno");
    shell.onAddNamedObject(named.get());
    shell.onGlobalAnimLabel(nullptr, "konec");
    EXPECT_EQ(record.size(), 2u);
    EXPECT_TRUE(traced("GLOBAL NAMED: Okno"));
}

TEST_F(RunningGame, WithoutTheMenuInTheRootTheQuadGoesOnTop) {
    root()->removeChild(global().guiMenu.get());
    global().zatmeni(true, 1.0);
    EXPECT_EQ(indexIn(quad()), root()->numChildren() - 1);
    EXPECT_EQ(indexIn(Global::currentScene.get()), 0);
    // Moved again: still on top, and with the menu back, directly below it.
    global().zatmeni(true, 1.0);
    EXPECT_EQ(indexIn(quad()), root()->numChildren() - 1);
    root()->addChild(global().guiMenu);
    global().zatmeni(true, 1.0);
    EXPECT_EQ(indexIn(quad()) + 1, indexIn(global().guiMenu.get()));
}

TEST_F(RunningGame, ASceneSwitchUnloadsWaits17msAndBuildsTheNextScene) {
    writeLevel("Intro");
    global().zatmeni(true, 0.5, "Intro", "Logo");
    ASSERT_GE(runUntil([] { return Global::isLoadingScene; }, 60), 0);
    // The old scene went at the end of the fade; the quad stays opaque over the empty root.
    EXPECT_EQ(record, (std::vector<std::string>{"Logo.dispose"}));
    EXPECT_FALSE(Global::currentScene);
    EXPECT_TRUE(Global::currentLevel.isNull());
    EXPECT_TRUE(logged("UNLOAD SCENE: [object Logo]"));
    EXPECT_EQ(quad()->alpha(), 1);
    EXPECT_TRUE(quad()->parent());
    // A second request while this one runs is ignored.
    global().loadScene("Les");

    runtime.advance(16);
    EXPECT_TRUE(Global::currentLevel.isNull());
    runtime.advance(1);
    EXPECT_EQ(Global::currentLevel, "Intro");
    EXPECT_FALSE(logged("Preload assets: rgba/Intro_A"));  // queued on the next engine frame
    frames(1);
    EXPECT_TRUE(logged("Preload assets: rgba/Intro_A,rgba/Intro_B,Intro_A,Intro_B"));
    ASSERT_GE(runUntil([] { return static_cast<bool>(Global::currentScene); }, 60), 0);
    EXPECT_EQ(record, (std::vector<std::string>{"Logo.dispose", "Intro()", "Intro.onInit"}));
    EXPECT_FALSE(Global::isLoadingScene);
    EXPECT_EQ(indexIn(Global::currentScene.get()), 0);
    EXPECT_TRUE(global().guiMenu->visible());
    EXPECT_FALSE(logged("rgba/Les_A"));
    // The new scene fades in from black and then hears of it.
    frames(100);
    EXPECT_FALSE(quad()->parent());
    EXPECT_EQ(record.back(), "Intro.label:onZatmeni");
}

TEST_F(RunningGame, ALevelNameOutsideTheTableIsRefusedBeforeAnyPackIsNamed) {
    global().loadScene("../../outside");
    EXPECT_TRUE(Global::isLoadingScene);
    runtime.advance(17);
    EXPECT_FALSE(Global::isLoadingScene);  // the guard is cleared: the game can go on
    EXPECT_TRUE(Global::currentLevel.isNull());
    EXPECT_TRUE(logged("unknown level \"../../outside\" refused"));
    frames(3);
    EXPECT_FALSE(traced("outside_A"));
    EXPECT_TRUE(core::Assets::sAssetsPacksToPreload.empty());
    // A level of the table loads as usual afterwards.
    writeLevel("Poklop");
    global().loadScene("Poklop");
    runtime.advance(17);
    ASSERT_GE(runUntil([] { return static_cast<bool>(Global::currentScene); }, 60), 0);
    EXPECT_EQ(Global::currentLevel, "Poklop");
    // The root refuses the same way when called directly, and ignores the level it has.
    root()->loadLevel("Nowhere");
    root()->loadLevel("Poklop");
    EXPECT_EQ(Global::currentLevel, "Poklop");
    EXPECT_TRUE(Global::currentScene);
}

TEST_F(RunningGame, ALevelLeftIsReleasedAndLoadsAgainWhenEnteredAgain) {
    writeLevel("Intro");
    auto switchTo = [&](const std::string& level) {
        global().loadScene(level);
        runtime.advance(17);
        return runUntil([&] { return Global::currentScene && Global::currentLevel == level; }, 60);
    };
    ASSERT_GE(switchTo("Intro"), 0);
    EXPECT_FALSE(core::Assets::instance().isFileLoaded("Logo"));
    EXPECT_TRUE(core::Assets::instance().isFileLoaded("Intro"));
    ASSERT_GE(switchTo("Logo"), 0);
    EXPECT_FALSE(core::Assets::instance().isFileLoaded("Intro"));
    // Logo's packs were read again, this time alone (the first load queued them with Univerzal's).
    EXPECT_TRUE(logged("Preload assets: rgba/Logo_A,"));
    EXPECT_EQ(record, (std::vector<std::string>{"Logo.dispose", "Intro()", "Intro.onInit", "Intro.dispose", "Logo()",
                                                "Logo.onInit"}));
}

TEST_F(RunningGame, ASaveSlotLoadsItsLevelBehindTheFade) {
    writeLevel("Poklop");
    ASSERT_TRUE(global().guiMenu->loadFromSlot(1, true));
    EXPECT_EQ(global().lastScenePosition, "Load");
    ASSERT_GE(runUntil([] { return Global::isLoadingScene; }, 60), 0);
    EXPECT_TRUE(global().lastScenePosition.isNull());
    runtime.advance(17);
    EXPECT_EQ(Global::currentLevel, "Poklop");
    // While a scene loads, slots are refused.
    EXPECT_FALSE(global().guiMenu->loadFromSlot(2, true));
    EXPECT_FALSE(global().guiMenu->loadFromSlot(12, false));
}

TEST_F(RunningGame, KeysOpenTheMenuSwitchFullScreenAndMoveTheCamera) {
    host::display::Stage& stage = runtime.stage();
    auto key = [&](std::uint32_t code) { return stage.sendKeyEvent("keyDown", 0, code); };
    gui::Menu* menu = global().guiMenu.get();
    scenes::Scene* scene = Global::currentScene.get();

    EXPECT_FALSE(key(48));  // handled: default prevented
    EXPECT_EQ(menu->mOpenState, gui::Menu::kOpen);
    EXPECT_FALSE(key(16777238));
    EXPECT_EQ(menu->mOpenState, gui::Menu::kClosed);
    EXPECT_TRUE(key(70));
    EXPECT_EQ(stage.displayState(), "fullScreenInteractive");
    EXPECT_TRUE(key(27));  // Escape in full screen: left to the runtime
    EXPECT_TRUE(key(70));
    EXPECT_EQ(stage.displayState(), "normal");
    EXPECT_FALSE(key(27));  // outside full screen its default is cancelled

    scene->zoomFactor = 0.3;
    scene->_focusZoom = 0;  // the scene's own camera may start zoomed
    key(32);
    EXPECT_EQ(scene->_focusZoom, 0.3);
    key(32);
    EXPECT_EQ(scene->_focusZoom, 0);
    key(33);
    EXPECT_EQ(scene->_focusZoom, 0.4);
    key(34);
    EXPECT_EQ(scene->_focusZoom, 0);
    key(38);
    EXPECT_DOUBLE_EQ(scene->_focusZoom, 0.05);
    key(40);
    EXPECT_DOUBLE_EQ(scene->_focusZoom, 0);
    scene->stageCenterX = 120;
    key(37);
    EXPECT_EQ(scene->_focusX, 120);
    key(39);
    EXPECT_EQ(scene->_focusX, -120);
    key(35);
    key(36);
    EXPECT_EQ(scene->_focusX, -120);

    // Zoom switched off: the camera keys do nothing, the others still work.
    scene->setZoomEnabled(false);
    key(33);
    EXPECT_EQ(scene->_focusZoom, 0);
    key(48);
    EXPECT_EQ(menu->mOpenState, gui::Menu::kOpen);

    // Before a scene exists Back is swallowed and opens nothing; other keys pass.
    menu->close(true);
    Global::currentScene = nullptr;
    EXPECT_FALSE(key(16777238));
    EXPECT_EQ(menu->mOpenState, gui::Menu::kClosed);
    EXPECT_TRUE(key(48));
}

TEST_F(RunningGame, ResizeFactorsFollowTheStageAndTheScreenDensity) {
    struct Case {
        int w, h;
        double dpi, scale, byDpi;
        int cursorSet;
    };
    const Case cases[] = {
        {2048, 1536, 264, 2.56, 1040.43260233424 / 2560 * 0.00208333333333333 * 168 + 1, 2},
        {1024, 768, 96, 1.28, 1, 2},
        {800, 480, 72, 0.9411764705882353, 1, 1},
        {320, 240, 400, 0.4, 1.8, 1},  // small screen, high density: capped
        {850, 600, 200, 1, 1040.43260233424 / 1040.4326023342404 * 0.00208333333333333 * 104 + 1, 1},
    };
    for (const Case& c : cases) {
        host::system::Capabilities::setScreenDPI(c.dpi);
        runtime.stage().setStageSize(c.w, c.h);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_DOUBLE_EQ(Global::scale(), c.scale);
        EXPECT_NEAR(Global::scaleByDPI(), c.byDpi, 1e-12);
        EXPECT_NEAR(Global::scaleByDPIinPercent(), (c.byDpi - 1) / 0.8, 1e-12);
        EXPECT_EQ(Global::nativeCursorType, c.cursorSet);
        EXPECT_EQ(quad()->width(), c.w);
        EXPECT_EQ(quad()->height(), c.h);
        EXPECT_FALSE(Global::sUltraWide);
    }
    EXPECT_TRUE(logged("Global onResize, sScreenDPI: 200 sScaleByDPI: "));
    runtime.stage().setStageSize(2436, 1125);
    EXPECT_TRUE(Global::sUltraWide);
    runtime.stage().setStageSize(1024, 768);
    EXPECT_TRUE(Global::sUltraWide);  // never cleared
}

struct DeviceCase {
    const char* os;
    bool refused;
};

class DeviceCheck : public km2test::ShellTest, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(DeviceCheck, OldDevicesAreRefusedAndNothingIsQueued) {
    host::system::Capabilities::setOs(GetParam().os);
    writeLevel("Univerzal");
    writeLevel("Logo");
    startMain();
    runtime.runFrames(20);
    ASSERT_TRUE(root());
    if (GetParam().refused) {
        EXPECT_EQ(fatalText(), Kelpmoor2::kRefusedMessage);
        EXPECT_FALSE(logged("Preload assets"));
        EXPECT_TRUE(core::Assets::sAssetsPacksToPreload.empty());
        EXPECT_FALSE(main->mEngine->isStarted());
        EXPECT_TRUE(main->LoaderVerov);  // the loader keeps cycling beneath the message
    } else {
        EXPECT_EQ(fatalText(), "");
        EXPECT_TRUE(logged("Preload assets: rgba/Univerzal_A"));
    }
}

INSTANTIATE_TEST_SUITE_P(Models, DeviceCheck,
                         ::testing::Values(DeviceCase{"iPhone OS 9.3.5 iPod5,1", true},
                                           DeviceCase{"iPhone OS 9.3 iPad2,5", true},
                                           DeviceCase{"iPhone OS 7.1 iPhone4,1", true},
                                           DeviceCase{"iPhone OS 16.1 iPhone14,2", false},
                                           DeviceCase{"iPhone OS 15.0 iPad13,1", false},
                                           DeviceCase{"Linux 6.1.0", false}),
                         // "iPhone_OS_9_3_5_iPod5_1": the system string with its separators as underscores.
                         [](const ::testing::TestParamInfo<DeviceCase>& info) {
                             std::string name = info.param.os;
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](unsigned char ch) { return std::isalnum(ch) == 0; }, '_');
                             return name;
                         });

}  // namespace
