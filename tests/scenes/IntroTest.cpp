// The intro played on the synthetic level set: its opening, the landing cut, the kennel and its
// whimper timer, the cuts "Domek" and "Leti" and the exit to the hub asteroid.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Global.h"
#include "display/Hvezdy.h"
#include "scenes/Intro.h"
#include "support/Playthrough.h"

namespace {

class IntroPlay : public km2test::Playthrough {
protected:
    scenes::Intro& intro() { return *scene<scenes::Intro>(); }
    // Boots the intro as a new game reaches it and plays on until the kennel is on.
    void toKennel() {
        boot("Intro", "Logo");
        ASSERT_TRUE(scene<scenes::Intro>());
        ASSERT_TRUE(until("VBoude")) << dump();
    }
};

TEST_F(IntroPlay, OpeningLandingCutsAndExit) {
    boot("Intro", "Logo");
    ASSERT_TRUE(scene<scenes::Intro>());
    EXPECT_TRUE(heard(R"(stopAtmoLoop("Logo/K2Intro", 6))")) << dump();
    EXPECT_EQ(calls("addAchievement"), std::vector<std::string>{R"(addAchievement("Intro"))"});
    EXPECT_TRUE(heard("zatmeni(false, 3.6, null, null, false)")) << dump();
    EXPECT_TRUE(heard("focusTo(0, 0, 0, false, false, false)")) << dump();
    EXPECT_TRUE(heard("zoomEnabled(false)")) << dump();
    EXPECT_EQ(core::Global::mSensors.size(), 1u) << "only the background";
    EXPECT_FALSE(scenes::Scene::_layerBoky->visible()) << "the opening flight runs the stars across the whole window";

    ASSERT_TRUE(until("PristaniStart")) << dump();
    EXPECT_EQ(calls("zatmeni").back(), "zatmeni(true, 0.3, null, null, false)");

    // The landing cut: the next shot, the kennel registered but off, bars, ambience, camera.
    clearRecords();
    ASSERT_TRUE(until("PristaniStrih")) << dump();
    EXPECT_EQ(intro()._layerScene->currentFrame(), 2);
    ASSERT_TRUE(intro().animUfouni && intro().animRaketa && intro().animSkret && intro().animSipka);
    EXPECT_TRUE(core::Global::instance().getSensor("Bouda"));
    EXPECT_FALSE(enabled("Bouda"));
    EXPECT_TRUE(scenes::Scene::_layerBoky->visible());
    EXPECT_GE(indexOf(R"(playAtmoLoop("Intro/KelpmoorIntro", 1, 3))"), 0) << dump();
    const int focus = indexOf("focusTo(0, 0.5, 0.254, false, true, false)");
    EXPECT_GE(focus, 0) << dump();
    EXPECT_GT(indexOf("weekFocusTo(0, -0.28, 0.254, 9)"), focus) << dump();
    EXPECT_GE(indexOf("zatmeni(false, 0.2, null, null, false)"), 0) << dump();
    EXPECT_TRUE(intro().zoomEnabled()) << "the player may look around the landing site";

    ASSERT_TRUE(until("VBoude")) << dump();
    EXPECT_EQ(enabledSensors(), std::vector<std::string>{"Bouda"});
    ASSERT_TRUE(until("UfonTrha")) << dump();
    EXPECT_TRUE(intro().bTrha);
    EXPECT_EQ(intro().animUfouni->currentFrame(), 2);
    EXPECT_TRUE(intro().animSipka->isPlaying()) << "the arrow points at the kennel";

    // The kennel tap steps the aliens on and switches the kennel off; the dog stays quiet.
    clearRecords();
    tap("Bouda");
    EXPECT_EQ(intro().animUfouni->currentFrame(), 3);
    EXPECT_FALSE(enabled("Bouda"));
    EXPECT_FALSE(intro().bTrha);
    EXPECT_TRUE(intro().bStek);
    EXPECT_EQ(calls("playSound"), std::vector<std::string>{});

    ASSERT_TRUE(until("RaketaOdlet")) << dump();
    ASSERT_TRUE(until("SkretVen")) << dump();
    EXPECT_TRUE(heard(R"(play("raketa"))"));
    EXPECT_TRUE(heard(R"(play("skret"))"));

    // Cut "Domek": black, the next shot with the bars hidden, then back in with "Vesmir", whose
    // own end changes nothing.
    ASSERT_TRUE(until("UfouniPryc")) << dump();
    EXPECT_EQ(calls("zatmeni").back(), R"(zatmeni(true, 0.5, null, "Domek", false))");
    fadeEnd();
    EXPECT_EQ(intro()._layerScene->currentFrame(), 3);
    EXPECT_FALSE(scenes::Scene::_layerBoky->visible());
    EXPECT_EQ(calls("zatmeni").back(), R"(zatmeni(false, 0.4, null, "Vesmir", false))");
    fadeEnd();
    EXPECT_EQ(intro()._layerScene->currentFrame(), 3);

    // Cut "Leti": the last shot and the stars flying past.
    ASSERT_TRUE(until("Leti")) << dump();
    fadeEnd();
    EXPECT_EQ(intro()._layerScene->currentFrame(), 4);
    EXPECT_EQ(display::Hvezdy::speed, 0.0001075);

    ASSERT_TRUE(until("RaketyMizi")) << dump();
    EXPECT_EQ(calls("zatmeni").back(), R"(zatmeni(true, 1.3, "Poklop", "Intro", true))");
    ASSERT_TRUE(untilScene("Poklop")) << dump();
    EXPECT_TRUE(heard(R"(startScene("Poklop", "Intro"))"));
}

TEST_F(IntroPlay, TheDogWhimpersOnceUntilItsTimerSaysStek) {
    toKennel();
    if (HasFatalFailure()) return;
    clearRecords();
    tap("Bouda");
    ASSERT_EQ(calls("playSound").size(), 1u) << dump();
    const std::string whimper = calls("playSound")[0];
    ASSERT_EQ(whimper.rfind(R"(playSound("Intro/PesKnuci", 0.)", 0), 0u) << whimper;
    const double volume = std::stod(whimper.substr(whimper.find(", ") + 2));
    EXPECT_GE(volume, 0.2);
    EXPECT_LT(volume, 0.6);
    EXPECT_FALSE(intro().bStek);
    EXPECT_EQ(intro().pendingTimers(), 1u);

    // At once again: the dog stays quiet.
    tap("Bouda");
    EXPECT_EQ(calls("playSound").size(), 1u) << dump();

    // The timer gives the dog its voice back 500 to 1000 ms after the whimper.
    int frames = 2;  // the second tap
    while (!intro().bStek && frames < 120) {
        advance(1.0 / 60);
        ++frames;
    }
    EXPECT_TRUE(intro().bStek);
    EXPECT_GE(frames, 500 * 60 / 1000 - 1);
    EXPECT_LE(frames, 1000 * 60 / 1000 + 1);
    EXPECT_EQ(intro().pendingTimers(), 0u);
}

TEST_F(IntroPlay, AKennelTouchThatDraggedTheCameraDoesNothing) {
    toKennel();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(until("UfonTrha")) << dump();
    advance(2.0);  // the landing's camera move is over: the player has the camera
    clearRecords();
    drag("Bouda", "BG");
    EXPECT_EQ(calls("nextFrame"), std::vector<std::string>{}) << dump();
    EXPECT_TRUE(intro().bTrha) << "the aliens still wait";
    EXPECT_TRUE(enabled("Bouda"));
    EXPECT_EQ(calls("playSound"), std::vector<std::string>{});
}

TEST_F(IntroPlay, AWhimperTimerNeverReachesTheSceneAfterItHasGone) {
    toKennel();
    if (HasFatalFailure()) return;
    tap("Bouda");
    ASSERT_EQ(intro().pendingTimers(), 1u);
    lang::Ref<scenes::Intro> gone(scene<scenes::Intro>());
    core::Global::instance().loadScene("Poklop");
    EXPECT_EQ(gone->pendingTimers(), 0u);
    ASSERT_TRUE(untilScene("Poklop"));
    advance(1.2);  // past the latest the timer could have fired
    EXPECT_FALSE(gone->bStek) << "the disposed scene heard nothing";
}

}  // namespace
