// The snail's boiler room played on the synthetic level set: the whole puzzle from the arrival to
// the exit, the side paths (water only, the pump without the plug, the animals, the poppy), the
// sideways scroll by drags and slides over a series of frames, and the gnome's waiting points.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Assets.h"
#include "core/Global.h"
#include "display/ISensor.h"
#include "display/TimelineMovie.h"
#include "engine/animation/Juggler.h"
#include "engine/core/Engine.h"
#include "engine/display/Stage.h"
#include "host/geom/Point.h"
#include "scenes/Snekoun.h"
#include "support/Playthrough.h"

namespace {

using core::Global;

class SnekounPlay : public km2test::Playthrough {
protected:
    scenes::Snekoun& room() { return *scene<scenes::Snekoun>(); }
    double pivot() { return room()._layerScene->pivotX(); }

    void arrive() {
        boot("Snekoun", "Poklop");
        ASSERT_TRUE(scene<scenes::Snekoun>());
        // The room takes touches once it has faded in.
        fadeEnd();
    }
    // Runs frames until the sideways position has come to rest at the target.
    void settle(double limit = 12) {
        for (int i = 0; i < limit * 60; ++i) {
            advance(1.0 / 60);
            if (!sliding() && std::abs(pivot() - room().sideScroll) < 0.01 && std::abs(room().sideScrollV) < 0.001) {
                return;
            }
        }
        FAIL() << "the view did not come to rest";
    }
    // The gnome walks in and opens the machinery.
    void toMachinery() {
        arrive();
        if (HasFatalFailure()) return;
        tap("P0");
        ASSERT_TRUE(until("Kryt0")) << dump();
    }
    // A finger on the background in the middle of the view (a free spot of it), for drags.
    std::int32_t grab() {
        engine::core::Engine* engine = engine::core::Engine::current();
        for (double y : {600.0, 500.0, 700.0, 400.0, 800.0}) {
            const host::geom::Point at = stagePoint("BG", pivot() + 1700, y);
            for (auto* o = engine->stage()->hitTest(at, true); o; o = o->parent()) {
                auto* sensor = dynamic_cast<display::ISensor*>(o);
                if (!sensor) continue;
                if (sensor->sensorName() == "BG") return pressAt("BG", pivot() + 1700, y);
                break;
            }
        }
        ADD_FAILURE() << "no free spot of the background in view";
        return -1;
    }
    bool sliding() {
        auto* juggler = engine::core::Engine::currentJuggler();
        return juggler && juggler->contains(&scenes::Snekoun::slideTween());
    }
    // The view at the left end of the room, where the animals, the hole and the pump are.
    void viewLeft() {
        const std::int32_t finger = grab();
        moveBy(finger, 2000, 0);
        release(finger);
        settle();
    }
};

TEST_F(SnekounPlay, ArrivalSetsUpTheRoom) {
    arrive();
    if (HasFatalFailure()) return;
    EXPECT_EQ(enabledSensors(), (std::vector<std::string>{"P0", "Kohoutek", "Snek", "Kad", "NosalMaly", "NosalVelky",
                                                          "Dira", "Pumpa", "Op1"}));
    EXPECT_EQ(calls("addAchievement"), std::vector<std::string>{R"(addAchievement("Snekoun"))"});
    EXPECT_TRUE(heard(R"(playAtmoLoop("Snekoun/PoklopSnekounTimpani", 1, 3))")) << dump();
    ASSERT_EQ(calls("focusTo").size(), 1u) << dump();
    EXPECT_EQ(calls("focusTo")[0].rfind("focusTo(0, -0.24668745273311", 0), 0u) << calls("focusTo")[0];
    EXPECT_EQ(calls("zatmeni"), std::vector<std::string>{"zatmeni(false, 1.5, null, null, false)"})
        << "the base constructor's fade is the scene's";

    scenes::Snekoun& s = room();
    EXPECT_EQ(s.sideScroll, 850);
    EXPECT_EQ(s._layerScene->pivotX(), 850);
    EXPECT_EQ(s._layerScene->pivotY(), 600);
    EXPECT_EQ(s._layerPopredi->pivotX(), 850);
    EXPECT_EQ(s._layerPopredi->pivotY(), 625);
    EXPECT_EQ(s.getChildIndex(s._layerPopredi.get()), s.getChildIndex(s._layerScene.get()) + 1)
        << "the foreground lies over the room";
    ASSERT_TRUE(s.objKladivo && s.objKryt && s.animSkret && s.animPumpa && s.animVytok);
    EXPECT_FALSE(s.objKladivo->visible());
    // The background reaches a whole art width to the left, under every part of the room.
    display::ISensor* bg = Global::instance().getSensor("BG");
    ASSERT_TRUE(bg);
    EXPECT_EQ(s._layerScene->getChildIndex(&bg->sensorObject()), 0);
    EXPECT_EQ(bg->sensorX(), -1700);
    EXPECT_EQ(bg->sensorWidth(), 3400);
    EXPECT_NEAR(Global::instance().getSensor("Pumpa")->sensorRotation(), 0.261799387799149, 1e-12);
}

TEST_F(SnekounPlay, MainPathFromTheHubBackToTheHub) {
    arrive();
    if (HasFatalFailure()) return;
    scenes::Snekoun& s = room();

    // The gnome walks in and the cover fades out over the machinery.
    tap("P0");
    EXPECT_FALSE(enabled("P0"));
    EXPECT_TRUE(s.animSkret->isPlaying());
    ASSERT_TRUE(until("Kryt0")) << dump();
    advance(0.5);
    EXPECT_EQ(s.objKryt->alpha(), 0);
    for (const char* open : {"Kladka1", "Kladka2", "Horak", "Kotel", "Spunt1", "Spunt2", "Spunt3"}) {
        EXPECT_TRUE(enabled(open)) << open;
    }
    EXPECT_FALSE(s.animSkret->isPlaying()) << "the gnome waits after opening the cover";

    // Water into the boiler, then the poppy.
    tap("Kladka1");
    ASSERT_TRUE(until("VodaVKotli")) << dump();
    EXPECT_TRUE(s.bVoda);
    tap("Kladka2");
    ASSERT_TRUE(until("Komin1")) << dump();
    EXPECT_TRUE(s.bKomin);
    ASSERT_TRUE(until("Mak1")) << dump();
    EXPECT_EQ(s.animMak1->currentFrame(), 2);
    ASSERT_TRUE(until("VKotli")) << dump();
    EXPECT_TRUE(s.bMak);
    EXPECT_EQ(s.animMak1->currentFrame(), 1) << "the seeds went in";

    // The burner brews them: purple bubbles directly below the fire, one giggle.
    clearRecords();
    tap("Horak");
    ASSERT_TRUE(until("Zahorel")) << dump();
    EXPECT_TRUE(s.bUvareno);
    auto* fireParent = s.animOhen->parent();
    const int fire = fireParent->getChildIndex(s.animOhen.get());
    ASSERT_GT(fire, 0);
    auto* bubbles = dynamic_cast<display::TimelineMovie*>(fireParent->getChildAt(fire - 1));
    ASSERT_TRUE(bubbles);
    EXPECT_EQ(bubbles->x(), s.animOhen->x());
    EXPECT_EQ(bubbles->y(), s.animOhen->y());
    ASSERT_TRUE(until("Bublal")) << dump();
    EXPECT_EQ(calls("playSound"), std::vector<std::string>{R"(playSound("Snekoun/SkretHihi3", 1))"});
    EXPECT_FALSE(s.bHihi);

    // The tap lets the brew out into the bucket; the snail drinks it and falls asleep.
    tap("Kohoutek");
    EXPECT_EQ(s.animKohoutek->currentFrame(), 3);
    EXPECT_FALSE(s.bVoda || s.bMak || s.bUvareno);
    clearRecords();
    ASSERT_TRUE(until("Opiat")) << dump();
    EXPECT_EQ(s.kybl, 2);
    // The snail asks for the bucket every few moments: it drinks and falls asleep.
    ASSERT_TRUE(until("TestKad")) << dump();
    EXPECT_EQ(s.animSnek->currentFrame(), 3);
    EXPECT_FALSE(enabled("Snek"));
    EXPECT_EQ(s.kybl, 0);
    ASSERT_TRUE(until("Spi")) << dump();
    EXPECT_TRUE(heard(R"(label(null, "Vytek"))")) << dump();
    EXPECT_EQ(s.animKohoutek->currentFrame(), 1);
    EXPECT_TRUE(enabled("Kohoutek"));
    EXPECT_EQ(s.animSnek->currentFrame(), 4);
    EXPECT_TRUE(s.objKladivo->visible());
    EXPECT_TRUE(enabled("Kladivo"));

    // The hammer, then the loose plug.
    tap("Kladivo");
    EXPECT_FALSE(enabled("Kladivo"));
    ASSERT_TRUE(until("BereKladivo")) << dump();
    EXPECT_FALSE(s.objKladivo->visible());
    ASSERT_TRUE(until("Spunt3")) << dump();
    EXPECT_TRUE(enabled("Spunt"));
    EXPECT_FALSE(s.animSkret->isPlaying());
    tap("Spunt");
    EXPECT_FALSE(enabled("Spunt"));
    ASSERT_TRUE(until("BereSpunt")) << dump();
    EXPECT_TRUE(s.bVzalSpunt);
    EXPECT_FALSE(s.animSpunt3->visible());
    ASSERT_TRUE(until("Dira1")) << dump();
    EXPECT_TRUE(s.bDira);
    settle();
    EXPECT_NEAR(pivot(), 50, 0.01) << "the view went to the hole";

    // The plug goes into the hole.
    tap("Dira");
    ASSERT_TRUE(until("Ucpany")) << dump();
    EXPECT_TRUE(s.bzaspuntoval);
    ASSERT_TRUE(until("SpuntDira")) << dump();
    auto* hole = dynamic_cast<display::TimelineMovie*>(s._layerScene->getChildByName("SpuntDira"));
    ASSERT_TRUE(hole);
    EXPECT_EQ(hole->currentFrame(), 2);
    advance(3.5);

    // One stroke of the pump: the first "Pump" arms it, the second sends the water out.
    clearRecords();
    std::int32_t finger = press("Pumpa");
    EXPECT_TRUE(s.bPumpa);
    EXPECT_FALSE(s.zoomEnabled());
    EXPECT_TRUE(heard(R"(play("Pumpa"))")) << dump();
    ASSERT_TRUE(until("Pump")) << dump();
    EXPECT_TRUE(s.bPump);
    EXPECT_EQ(s.animVytok->currentFrame(), 1);
    ASSERT_TRUE(until("Pump")) << dump();
    EXPECT_FALSE(s.bPump);
    EXPECT_EQ(s.animVytok->currentFrame(), 3);
    release(finger);
    EXPECT_FALSE(s.bPumpa);
    EXPECT_TRUE(s.zoomEnabled());
    EXPECT_EQ(s.pendingTimers(), 0u) << "the plugged hole leaves the gnome nothing to say";

    ASSERT_TRUE(until("Odchod")) << dump();
    EXPECT_EQ(calls("zatmeni").back(), R"(zatmeni(true, 1.4, "Poklop", "Snekoun", true))");
    ASSERT_TRUE(untilScene("Poklop")) << dump();
    EXPECT_TRUE(heard(R"(startScene("Poklop", "Snekoun"))")) << dump();
}

TEST_F(SnekounPlay, WaterAloneMakesTheSnailDrinkAndAskForMore) {
    toMachinery();
    if (HasFatalFailure()) return;
    scenes::Snekoun& s = room();

    // The burner without water: the gnome only shrugs.
    clearRecords();
    tap("Horak");
    ASSERT_TRUE(until("Zahorel")) << dump();
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{"rekniNevim(2)"});
    auto* fireParent = s.animOhen->parent();
    const int fire = fireParent->getChildIndex(s.animOhen.get());
    const int before = fireParent->numChildren();

    tap("Kladka1");
    ASSERT_TRUE(until("VodaVKotli")) << dump();
    tap("Horak");
    ASSERT_TRUE(until("Zahorel")) << dump();
    EXPECT_FALSE(s.bUvareno) << "water alone is no brew";
    EXPECT_EQ(fireParent->numChildren(), before + 1);
    EXPECT_EQ(fireParent->getChildIndex(s.animOhen.get()), fire + 1) << "the bubbles lie below the fire";

    tap("Kohoutek");
    EXPECT_EQ(s.animKohoutek->currentFrame(), 2);
    ASSERT_TRUE(until("Voda")) << dump();
    EXPECT_EQ(s.kybl, 1);
    ASSERT_TRUE(until("TestKad")) << dump();
    EXPECT_EQ(s.animSnek->currentFrame(), 2);
    EXPECT_FALSE(enabled("Snek"));
    ASSERT_TRUE(until("Pil")) << dump();
    EXPECT_EQ(s.animSnek->currentFrame(), 1);
    EXPECT_TRUE(enabled("Snek"));
    EXPECT_TRUE(enabled("Kohoutek"));

    // The empty tap only drips; the snail, the boiler and the vat are the gnome's puzzle.
    clearRecords();
    tap("Kohoutek");
    EXPECT_EQ(s.animKohoutek->currentFrame(), 1);
    tap("Snek");
    tap("Kotel");
    tap("Kad");
    EXPECT_EQ(calls("rekniNevim"), (std::vector<std::string>{"rekniNevim(2)", "rekniNevim(2)", "rekniNevim(1)"}));
    // The plugs of the machinery play once each and close.
    tapAt("Spunt1", 21, 61);
    tapAt("Spunt2", 37, 61);
    tap("Spunt3");
    for (const char* plug : {"Spunt1", "Spunt2", "Spunt3"}) EXPECT_FALSE(enabled(plug)) << plug;
    EXPECT_TRUE(s.animSpunt1->isPlaying() || s.animSpunt1->currentFrame() > 1);
}

TEST_F(SnekounPlay, PumpingWithoutThePlugOnlyWetsTheFloor) {
    arrive();
    if (HasFatalFailure()) return;
    scenes::Snekoun& s = room();
    viewLeft();
    if (HasFatalFailure()) return;
    clearRecords();
    tap("Dira");
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{"rekniNevim(1)"}) << "nothing to plug it with";

    std::int32_t finger = press("Pumpa");
    ASSERT_TRUE(until("Pump")) << dump();
    ASSERT_TRUE(until("Pump")) << dump();
    EXPECT_EQ(s.animVytok->currentFrame(), 2);
    EXPECT_EQ(s.pendingTimers(), 1u);
    release(finger);
    ASSERT_TRUE(until("Vytok")) << dump();
    EXPECT_EQ(s.animVytok->currentFrame(), 1);

    // The gnome's remark comes 1050 to 2050 ms after the second stroke.
    clearRecords();
    for (int i = 0; i < 130 && calls("rekniNevim").empty(); ++i) advance(1.0 / 60);
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{"rekniNevim(2)"});
    EXPECT_EQ(s.pendingTimers(), 0u);
}

TEST_F(SnekounPlay, TheAnimalsTakeTurnsAtTheHole) {
    arrive();
    if (HasFatalFailure()) return;
    scenes::Snekoun& s = room();
    viewLeft();
    if (HasFatalFailure()) return;

    tap("NosalMaly");
    EXPECT_EQ(s.animNosalMaly->currentFrame(), 2);
    EXPECT_FALSE(enabled("NosalMaly"));
    tap("NosalVelky");
    EXPECT_EQ(s.animNosalVelky->currentFrame(), 2) << "the big one takes the small one";
    EXPECT_FALSE(enabled("NosalVelky"));
    ASSERT_TRUE(until("Vzal")) << dump();
    EXPECT_FALSE(s.animNosalMaly->visible());
    ASSERT_TRUE(until("Pustil")) << dump();
    EXPECT_TRUE(s.animNosalMaly->visible());
    EXPECT_EQ(s.animNosalMaly->currentFrame(), 1);
    EXPECT_TRUE(enabled("NosalMaly"));
    ASSERT_TRUE(until("ChobotDole")) << dump();
    EXPECT_EQ(s.animNosalVelky->currentFrame(), 3) << "the hole is open: it sucks";
    ASSERT_TRUE(until("Sosa")) << dump();
    EXPECT_EQ(s.animNosalVelky->currentFrame(), 1);
    EXPECT_TRUE(enabled("NosalVelky"));

    // Alone, it lifts its trunk.
    tap("NosalVelky");
    EXPECT_EQ(s.animNosalVelky->currentFrame(), 6);
    ASSERT_TRUE(until("Zvedl")) << dump();
    EXPECT_EQ(s.animNosalVelky->currentFrame(), 3);
    ASSERT_TRUE(until("Sosa")) << dump();

    // With the hole plugged it sneezes instead.
    s.bzaspuntoval = true;
    tap("NosalVelky");
    ASSERT_TRUE(until("Zvedl")) << dump();
    EXPECT_EQ(s.animNosalVelky->currentFrame(), 4);
    ASSERT_TRUE(until("Satra")) << dump();
    EXPECT_EQ(s.animNosalVelky->currentFrame(), 5);
    EXPECT_TRUE(enabled("NosalVelky"));
}

TEST_F(SnekounPlay, ThePoppyHeadNodsOnlyAfterATouch) {
    arrive();
    if (HasFatalFailure()) return;
    scenes::Snekoun& s = room();
    tap("Op1");
    EXPECT_FALSE(enabled("Op1"));
    ASSERT_TRUE(until("Op2")) << dump();
    EXPECT_EQ(s.animMakovice->currentFrame(), 2);
    EXPECT_TRUE(enabled("Op2"));
    tap("Op2");
    EXPECT_TRUE(s.bSkok);
    EXPECT_FALSE(enabled("Op2"));
    ASSERT_TRUE(until("Op3")) << dump();
    EXPECT_EQ(s.animMakovice->currentFrame(), 3);
    EXPECT_FALSE(s.bSkok);
    ASSERT_TRUE(until("Op1")) << dump();
    EXPECT_EQ(s.animMakovice->currentFrame(), 1);
    EXPECT_TRUE(enabled("Op1"));

    // Untouched, "Op3" leaves the head alone.
    tap("Op1");
    ASSERT_TRUE(until("Op3")) << dump();
    EXPECT_EQ(s.animMakovice->currentFrame(), 2);
}

TEST_F(SnekounPlay, TapsWhileTheGnomeWalksAreIgnoredAndTheSpotStaysOn) {
    arrive();
    if (HasFatalFailure()) return;
    scenes::Snekoun& s = room();
    // The gnome is on his way (as if another spot had started him).
    s.animSkret->play();
    clearRecords();
    tap("P0");
    EXPECT_TRUE(enabled("P0"));
    EXPECT_EQ(calls("play"), std::vector<std::string>{}) << dump();
    s.animSkret->stop();

    // The hammer comes free while the gnome still walks: its tap waits for him.
    tap("P0");
    ASSERT_TRUE(s.animSkret->isPlaying());
    s.objKladivo->setVisible(true);
    Global::instance().enableSensor("Kladivo");
    tap("Kladivo");
    EXPECT_TRUE(enabled("Kladivo")) << "the hammer is still there to take";
    EXPECT_EQ(scenes::Snekoun::slideTween().getEndValue("sideScroll"), 690) << "no slide to the hammer";
    ASSERT_TRUE(until("Kryt0")) << dump();
    advance(0.2);
    ASSERT_FALSE(s.animSkret->isPlaying());
    tap("Kladivo");
    EXPECT_FALSE(enabled("Kladivo"));
    EXPECT_TRUE(s.animSkret->isPlaying());
    ASSERT_TRUE(until("BereKladivo")) << dump();
}

TEST_F(SnekounPlay, DragsScrollSidewaysWithinTheRoom) {
    arrive();
    if (HasFatalFailure()) return;
    scenes::Snekoun& s = room();
    settle();

    // Dragging right shows the left of the room, from where the press began; a drag that began
    // on a spot is no tap on it.
    std::int32_t finger = press("Kad");
    moveBy(finger, 300, 0);
    EXPECT_DOUBLE_EQ(s.sideScroll, 550);
    moveBy(finger, 2000, 0);
    EXPECT_EQ(s.sideScroll, 50) << "the left end";
    clearRecords();
    release(finger);
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{}) << "a drag is no tap on the vat";
    settle();
    EXPECT_NEAR(pivot(), 50, 0.01);

    finger = grab();
    moveBy(finger, -2000, 0);
    EXPECT_EQ(s.sideScroll, 850) << "the right end";
    release(finger);

    // A drag cuts a running slide off.
    settle();
    tap("P0");
    ASSERT_TRUE(sliding());
    finger = grab();
    EXPECT_TRUE(sliding()) << "a press alone leaves the slide running";
    moveBy(finger, 100, 0, 2);
    EXPECT_FALSE(sliding());
    const double held = s.sideScroll;
    advance(0.5);
    EXPECT_EQ(s.sideScroll, held);
    release(finger);
}

TEST_F(SnekounPlay, TwoFingersAndThePumpDoNotScroll) {
    arrive();
    if (HasFatalFailure()) return;
    scenes::Snekoun& s = room();
    settle();

    const std::vector<std::int32_t> two = pressAll({"Kohoutek", "Snek"});
    ASSERT_EQ(two.size(), 2u);
    moveBy(two[0], 300, 0);
    EXPECT_EQ(s.sideScroll, 850) << "two fingers pinch, they do not scroll";
    release(two[0]);
    moveBy(two[1], 300, 0);
    EXPECT_EQ(s.sideScroll, 850) << "until the next one-finger press";
    release(two[1]);

    std::int32_t finger = grab();
    moveBy(finger, 300, 0);
    EXPECT_DOUBLE_EQ(s.sideScroll, 550);
    release(finger);
    settle();

    // A finger on the pump works the pump, not the view.
    const double at = s.sideScroll;
    finger = press("Pumpa");
    EXPECT_TRUE(s.bPumpa);
    moveBy(finger, 300, 0);
    EXPECT_EQ(s.sideScroll, at);
    release(finger);
}

TEST_F(SnekounPlay, TheSidewaysSpringOverASeriesOfFrames) {
    arrive();
    if (HasFatalFailure()) return;
    scenes::Snekoun& s = room();
    settle();
    const double stars0 = s._layerHvezdy->pivotX();
    ASSERT_EQ(pivot(), 850);

    // The gnome's walk slides the view to 690 over 3 s, eased in and out.
    tap("P0");
    double previous = pivot();
    double previousTarget = s.sideScroll;
    int moving = 0;
    for (int frame = 0; frame < 60 * 5; ++frame) {
        const double v0 = s.sideScrollV;
        const double p0 = pivot();
        advance(1.0 / 60);
        const double p = pivot();
        // The spring: the damped velocity plus 5.2 % of the distance to the target it saw. The
        // target is the tween's value of this frame's start (the juggler runs after the spring).
        EXPECT_NEAR(p - p0, v0 + (previousTarget - p0) * 0.052, 1e-9) << "frame " << frame;
        EXPECT_LE(p, previous + 1e-9) << "the view only moves left, frame " << frame;
        EXPECT_GE(p, 690 - 0.5) << "and does not overshoot, frame " << frame;
        EXPECT_EQ(s._layerPopredi->pivotX(), p);
        EXPECT_NEAR(core::Assets::getSoundGroupVolume(1), p / -1400 + 1, 1e-12) << "Sosani";
        EXPECT_NEAR(core::Assets::getSoundGroupVolume(2), (p + 850) / 1000 - 0.65, 1e-12) << "Snek";
        EXPECT_NEAR(s._layerHvezdy->pivotX() - stars0, (p - 850) / 10, 1e-6) << "the stars drift a tenth";
        if (p < previous) ++moving;
        previous = p;
        previousTarget = s.sideScroll;
    }
    EXPECT_NEAR(pivot(), 690, 0.01);
    EXPECT_GT(moving, 150) << "a slide over about three seconds, not a jump";

    // The foreground layer is 5 % larger than the room, whatever the zoom.
    EXPECT_DOUBLE_EQ(s._layerPopredi->scaleX(), s._layerScene->scaleX() * 1.05);
    EXPECT_DOUBLE_EQ(s._layerPopredi->y(), s._layerScene->y());
    EXPECT_EQ(scenes::Scene::_layerBoky->x(), s._layerScene->x());
    EXPECT_EQ(scenes::Scene::_layerBoky->scaleX(), s._layerScene->scaleX());
}

TEST_F(SnekounPlay, ASlideDuringAnotherStartsFromTheCurrentTarget) {
    arrive();
    if (HasFatalFailure()) return;
    scenes::Snekoun& s = room();
    s.slideCam(50, 2);
    advance(1.0);
    const double midway = s.sideScroll;
    ASSERT_GT(midway, 50);
    ASSERT_LT(midway, 850);
    s.slideCam(850, 2);
    advance(1.0 / 60);
    EXPECT_NEAR(s.sideScroll, midway, 5) << "no jump to the end of the first slide";
    EXPECT_GT(s.sideScroll, midway - 1e-9);
    advance(2.1);
    EXPECT_DOUBLE_EQ(s.sideScroll, 850);
}

TEST_F(SnekounPlay, LeavingMidSlideLetsGoOfTheScene) {
    arrive();
    if (HasFatalFailure()) return;
    tap("P0");
    lang::Ref<scenes::Snekoun> gone(scene<scenes::Snekoun>());
    ASSERT_EQ(scenes::Snekoun::slideTween().target().get(), gone.get());
    Global::instance().loadScene("Poklop");
    EXPECT_EQ(scenes::Snekoun::slideTween().target().get(), nullptr);
    EXPECT_FALSE(sliding());
    EXPECT_FALSE(gone->_layerScene);
    EXPECT_FALSE(gone->_layerPopredi);
    ASSERT_TRUE(untilScene("Poklop"));
    advance(0.5);
}

}  // namespace
