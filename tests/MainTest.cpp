// Start-up on the native stage, from preinit through the loader into the first scene, and what
// the document object does for the rest of the run: viewport on resize, deactivate and activate.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "Kelpmoor2.h"
#include "Main.h"
#include "States.h"
#include "core/Assets.h"
#include "core/Global.h"
#include "engine/core/Engine.h"
#include "engine/display/Stage.h"
#include "gui/Menu.h"
#include "host/desktop/NativeApplication.h"
#include "host/display/Stage.h"
#include "host/events/KeyboardEvent.h"
#include "host/media/Mixer.h"
#include "host/media/SoundMixer.h"
#include "host/ui/Multitouch.h"
#include "support/ShellFixture.h"

namespace {

using core::Global;
using game::Main;
using km2test::ShellTest;

class MainTest : public ShellTest {};

TEST_F(MainTest, StartUpGoesFromPreinitThroughTheLoaderIntoTheLogoScene) {
    writeLevel("Univerzal");
    writeLevel("Logo");
    registerRecordingScenes();
    runtime.stage().setStageSize(1024, 768);

    startMain();
    // preinit and init ran inside addChild: stage settings, cover, resize listener, Global.main.
    host::display::Stage& stage = runtime.stage();
    EXPECT_EQ(stage.frameRate(), 60);
    EXPECT_EQ(stage.align(), "TL");
    EXPECT_EQ(stage.scaleMode(), "noScale");
    EXPECT_EQ(Global::main.get(), main.get());
    EXPECT_FALSE(Global::sFullHD);  // 1024 / 768 is below 1.6
    EXPECT_EQ(host::desktop::NativeApplication::nativeApplication()->systemIdleMode(), "keepAwake");
    ASSERT_TRUE(main->LoaderIntro);
    EXPECT_EQ(main->getChildIndex(main->LoaderIntro), 0);
    EXPECT_FALSE(main->LoaderVerov);
    EXPECT_FALSE(main->mEngine);

    // Each step at the frame it is due; record the first frame at which each one is seen.
    std::map<std::string, int> seen;
    auto note = [&](const std::string& step, bool now, int frame) {
        if (now && !seen.count(step)) seen[step] = frame;
    };
    int frame = 0;
    for (; frame < 200 && !Global::currentScene; ++frame) {
        runtime.runFrames(1);
        note("loader built", main->LoaderVerov && main->LoaderVerov->numChildren() == 11, frame);
        note("engine", static_cast<bool>(main->mEngine), frame);
        note("root", root() != nullptr, frame);
        note("packs queued", logged("Preload assets: rgba/Univerzal_A,rgba/Univerzal_B,Univerzal_A,Univerzal_B,"
                                    "rgba/Logo_A,rgba/Logo_B,Logo_A,Logo_B"),
             frame);
        note("fading", main->twTime != 0, frame);
        note("loader gone", !main->LoaderIntro, frame);
    }
    ASSERT_TRUE(Global::currentScene) << "no scene after 200 frames";
    note("scene", true, frame - 1);
    EXPECT_EQ(seen["loader built"], 0);  // the first native frame builds the loader...
    EXPECT_EQ(seen["engine"], 0);        // ...and then creates the engine
    EXPECT_LT(seen["engine"], seen["root"]);
    // The root appears when the context does, and queues the packs on the next engine frame.
    EXPECT_LE(seen["root"], seen["packs queued"]);
    EXPECT_LT(seen["packs queued"], seen["fading"]);
    // The fade takes 200 ms (12 or 13 frames); the game starts on the frame after.
    EXPECT_GE(seen["loader gone"] - seen["fading"], 12);
    EXPECT_LE(seen["loader gone"] - seen["fading"], 13);
    EXPECT_EQ(seen["scene"], seen["loader gone"] + 1);
    EXPECT_FALSE(main->LoaderVerov);
    EXPECT_EQ(main->numChildren(), 0);

    // The logo scene at the bottom of the root, the menu on top fading in; onInit after the menu.
    EXPECT_EQ(record, (std::vector<std::string>{"Logo()", "Logo.onInit"}));
    EXPECT_EQ(Global::currentLevel, "Logo");
    game::Kelpmoor2* r = root();
    ASSERT_TRUE(Global::instance().guiMenu);
    EXPECT_EQ(r->getChildIndex(Global::currentScene.get()), 0);
    EXPECT_EQ(r->getChildIndex(Global::instance().guiMenu.get()), r->numChildren() - 1);
    EXPECT_EQ(Global::instance().guiMenu->alpha(), 0);
    runtime.runFrames(100);
    EXPECT_EQ(Global::instance().guiMenu->alpha(), 1);
    EXPECT_TRUE(game::Kelpmoor2::isGameStarted());

    // The engine: multitouch, lost-context handling, high resolutions, started, viewport = stage.
    EXPECT_EQ(host::ui::Multitouch::inputMode(), "touchPoint");
    EXPECT_TRUE(main->mEngine->isStarted());
    EXPECT_TRUE(main->mEngine->supportHighResolutions());
    EXPECT_EQ(main->mEngine->viewPort().width, 1024);
    EXPECT_EQ(main->mEngine->viewPort().height, 768);
    EXPECT_EQ(main->mEngine->stage()->stageWidth(), 1024);

    // A second start of the game changes nothing; a later completed load starts no second fade.
    const std::size_t steps = record.size();
    r->startGame();
    EXPECT_EQ(record.size(), steps);
    EXPECT_EQ(r->numChildren(), 2);
    main->onEngineReady();
    EXPECT_EQ(main->twTime, 0);
}

TEST_F(MainTest, TheLoaderCyclesItsFramesAndShowsProgressInTheBottomRightCorner) {
    runtime.stage().setStageSize(2048, 1152);
    startMain();
    EXPECT_TRUE(Global::sFullHD);  // 2048 / 1152 = 1.78
    runtime.runFrames(1);
    ASSERT_TRUE(main->LoaderVerov);
    auto verov = main->LoaderVerov;
    EXPECT_EQ(main->getChildIndex(verov), main->numChildren() - 1);
    // Frames 1..8 are children 3..10; the first frame switch happened on the building frame.
    EXPECT_EQ(main->verovBmp, 4);
    auto visibleFrame = [&] {
        int shown = -1;
        for (int i = 3; i <= 10; ++i) {
            if (verov->getChildAt(i)->alpha() == 1) {
                EXPECT_EQ(shown, -1) << "two frames shown";
                shown = i;
            }
        }
        return shown;
    };
    EXPECT_EQ(visibleFrame(), 4);
    std::vector<int> order;
    for (int i = 0; i < 40; ++i) {
        runtime.runFrames(1, 51);  // one switch per frame at most, never sooner than 50 ms
        order.push_back(visibleFrame());
    }
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 9), (std::vector<int>{5, 6, 7, 8, 9, 10, 3, 4, 5}));
    runtime.runFrames(3, 10);  // 30 ms: at most one switch
    const int now = visibleFrame();
    runtime.runFrames(1, 10);
    EXPECT_TRUE(visibleFrame() == now);

    // Placed by the stage width: scaled by 2048 / 1920, 60 picture pixels from the corner.
    const double s = 2048.0 / 1920.0;
    EXPECT_DOUBLE_EQ(verov->scaleX(), s);
    EXPECT_NEAR(verov->x() + verov->width(), 2048 - 60 * s, 1e-9);
    EXPECT_NEAR(verov->y() + verov->height(), 1152 - 60 * s, 1e-9);

    // The fill's mask shows a tenth ahead of the progress and never more than all.
    auto mask = verov->getChildAt(2);
    EXPECT_EQ(verov->getChildAt(1)->mask().get(), mask.get());
    EXPECT_EQ(mask->scaleX(), 0);
    main->setCoverLogoProgress(0);
    EXPECT_DOUBLE_EQ(mask->scaleX(), 0.1);
    main->setCoverLogoProgress(0.5);
    EXPECT_DOUBLE_EQ(mask->scaleX(), 0.6);
    main->setCoverLogoProgress(0.95);
    EXPECT_EQ(mask->scaleX(), 1);

    // After a lost context only the animation comes back, and goes again when the restore ends.
    main->removeLoaderVerov();
    EXPECT_FALSE(main->LoaderVerov);
    main->setCoverLogoProgress(0.5);  // ignored without an animation
    main->addLoadedLogo();
    runtime.runFrames(1);
    EXPECT_TRUE(main->LoaderVerov);
}

TEST_F(MainTest, ProvisionalViewportIsTheLargestDesignBoxOnTheStage) {
    const struct Case {
        double w, h, factor, vw, vh;
    } cases[] = {
        {2048, 1536, 1, 2048, 1445},  // 4:3: the width fills
        {2436, 1125, 1, 1593, 1125},  // wide: the height fills
        {1024, 768, 2, 2048, 1444},   // times the contents scale factor, after the rounding
    };
    for (const Case& c : cases) {
        const auto r = Main::provisionalViewPort(c.w, c.h, c.factor);
        EXPECT_EQ(r.width, c.vw) << c.w << "x" << c.h;
        EXPECT_EQ(r.height, c.vh) << c.w << "x" << c.h;
        EXPECT_EQ(r.x, 0);
    }
}

TEST_F(MainTest, ResizeKeepsTheViewportOnTheWholeStageAheadOfTheEngine) {
    writeLevel("Univerzal");
    writeLevel("Logo");
    registerRecordingScenes();
    startMain();
    ASSERT_GE(runUntil([] { return static_cast<bool>(Global::currentScene); }), 0);
    int engineResizes = 0;
    // A listener of lower priority than Main's (as the engine's own) never hears of a resize.
    runtime.stage().addEventListener("resize", lang::Function([&] { ++engineResizes; }), false, -1);
    runtime.stage().setStageSize(1600, 900);
    EXPECT_EQ(engineResizes, 0);
    EXPECT_EQ(main->mEngine->viewPort().width, 1600);
    EXPECT_EQ(main->mEngine->viewPort().height, 900);
    EXPECT_EQ(main->mEngine->stage()->stageWidth(), 1600);
    EXPECT_EQ(main->mEngine->stage()->stageHeight(), 900);
    EXPECT_DOUBLE_EQ(Global::scale(), 1.8823529411764706);  // 1600 / 850
    EXPECT_EQ(record.back(), "Logo.onResize");
    // A minimised window reports no area: nothing changes and the factors stay numbers.
    runtime.stage().setStageSize(0, 0);
    EXPECT_EQ(main->mEngine->stage()->stageWidth(), 1600);
    EXPECT_FALSE(std::isnan(Global::scale()));
}

TEST_F(MainTest, DeactivateMutesAndPausesOnceAndActivateRestores) {
    writeLevel("Univerzal");
    writeLevel("Logo");
    registerRecordingScenes();
    startMain();
    ASSERT_GE(runUntil([] { return static_cast<bool>(Global::currentScene); }), 0);
    game::States::masterVolume = 0.75;
    int frames = 0;
    main->addEventListener("enterFrame", lang::Function([&] { ++frames; }));

    runtime.setActive(false);
    runtime.setActive(true);  // a change each: deactivate then activate
    EXPECT_EQ(host::media::SoundMixer::soundTransform()->volume(), 0.75);
    EXPECT_FALSE(main->bPaused);

    runtime.setActive(false);
    EXPECT_TRUE(main->bPaused);
    EXPECT_TRUE(runtime.paused());
    EXPECT_EQ(host::media::SoundMixer::soundTransform()->volume(), 0);
    EXPECT_EQ(host::desktop::NativeApplication::nativeApplication()->systemIdleMode(), "normal");
    EXPECT_EQ(Global::sTimeLastSave, runtime.getTimer());
    main->deactivate();  // already paused: nothing
    const int before = frames;
    runtime.runFrames(5);
    EXPECT_EQ(frames, before);  // no frames while paused

    runtime.setActive(true);
    EXPECT_FALSE(runtime.paused());
    EXPECT_EQ(host::media::SoundMixer::soundTransform()->volume(), 0.75);
    EXPECT_EQ(host::desktop::NativeApplication::nativeApplication()->systemIdleMode(), "keepAwake");
    runtime.runFrames(1);
    EXPECT_EQ(frames, before + 1);
    main->activate();  // already active: nothing
    EXPECT_TRUE(logged("DEACTIVATE"));
}

// The native stage outlives the game: a quit (the engine disposed, Main off the stage, as the
// executable does) takes every listener of the game off it, so that a resize, an activation or a
// key that still comes reaches nothing that is gone.
TEST_F(MainTest, AQuitLeavesNothingListeningOnTheNativeStage) {
    writeLevel("Univerzal");
    writeLevel("Logo");
    registerRecordingScenes();
    const std::size_t before = runtime.stage().numEventListeners();
    startMain();
    ASSERT_GE(runUntil([] { return static_cast<bool>(Global::currentScene); }), 0);
    ASSERT_TRUE(runtime.stage().hasEventListener("keyDown"));

    stopMain();
    EXPECT_EQ(runtime.stage().numEventListeners(), before);
    for (const char* type : {"resize", "activate", "deactivate", "keyDown"}) {
        EXPECT_FALSE(runtime.stage().hasEventListener(type)) << type;
    }
    // What the executable lets go of next; then the stage goes on receiving events.
    Global::reset();
    runtime.stage().setStageSize(1600, 900);
    runtime.setActive(false);
    runtime.setActive(true);
    runtime.stage().dispatchEvent(lang::make<host::events::KeyboardEvent>("keyDown"));
    EXPECT_EQ(record.back(), "Logo.dispose");
}

}  // namespace
