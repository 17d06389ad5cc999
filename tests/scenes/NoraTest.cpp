// The burrow played on the synthetic level set: the dog's drinking and its taps, the floodings
// that uncover the bone, the bone's drags (onto the badger, elsewhere, with a second finger or
// after the camera moved), the tobacco hand-over with its camera timer and the way back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Global.h"
#include "core/ShellProbe.h"
#include "engine/animation/Juggler.h"
#include "engine/core/Engine.h"
#include "scenes/Nora.h"
#include "support/Playthrough.h"

namespace {

using core::Global;

constexpr double kZoom = 0.2549019607843134;

std::string line(const char* call, std::vector<lang::Value> args) { return core::ShellProbe::format(call, args); }

class NoraPlay : public km2test::Playthrough {
protected:
    scenes::Nora& nora() { return *scene<scenes::Nora>(); }

    void start() {
        boot("Nora", "Les");
        ASSERT_TRUE(scene<scenes::Nora>());
        ASSERT_TRUE(until("PesStoji")) << dump();
    }
    // One drink: a water tap, the flooding, the dog back on its feet.
    void drink() {
        tap("Voda");
        ASSERT_TRUE(until("Zalita")) << dump();
        ASSERT_TRUE(until("PesStoji")) << dump();
    }
    void uncoverTheBone() {
        for (int i = 0; i < 3 && !HasFatalFailure(); ++i) drink();
        advance(0.6);  // the bone's fade
    }
    void dragOnto(const std::string& from, const std::string& to) {
        host::geom::Point at = centreOf(to);
        at.y += 50 * Global::scaleByDPI();
        dragTo(from, at, 40);
    }
    // Children of the scene besides its main layer and the side bars: a drag container.
    int dragContainers() {
        int n = 0;
        for (int i = 0; i < nora().numChildren(); ++i) {
            auto* child = nora().getChildAt(i);
            if (child != nora()._layerScene.get() && child != scenes::Scene::_layerBoky.get() &&
                child->name() == "Kost") {
                ++n;
            }
        }
        return n;
    }
};

TEST_F(NoraPlay, DrinkBoneTobaccoAndBackToTheForest) {
    boot("Nora", "Les");
    ASSERT_TRUE(scene<scenes::Nora>());
    EXPECT_EQ(enabledSensors(), std::vector<std::string>{"Voda"});
    EXPECT_TRUE(heard(R"(playAtmoLoop("Nora/MusicJezevec", 1, 3))")) << dump();
    EXPECT_EQ(calls("addAchievement"), std::vector<std::string>{R"(addAchievement("Nora"))"});
    EXPECT_TRUE(heard("zatmeni(false, 0.6, null, null, false)")) << dump();
    EXPECT_TRUE(heard(line("focusTo", {0, 2, kZoom, false, false, false}))) << dump();
    EXPECT_TRUE(heard(line("weekFocusTo", {0, -1, kZoom, 2}))) << dump();
    EXPECT_EQ(nora()._focusACStart, 1.8);
    EXPECT_FALSE(nora().sprKost->visible());
    EXPECT_FALSE(nora().sprKost->touchable());
    EXPECT_FALSE(nora()._layerHvezdy) << "no star field in the burrow";

    ASSERT_TRUE(until("PesStoji")) << dump();
    EXPECT_EQ(nora().animPes->currentFrame(), 2);
    EXPECT_EQ(enabledSensors(), (std::vector<std::string>{"Voda", "Pes", "Tabak"}));

    // Three drinks: the third flooding uncovers the bone; the sponge soaks at every one.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        clearRecords();
        tap("Voda");
        EXPECT_EQ(nora().animPes->currentFrame(), 5);
        EXPECT_FALSE(enabled("Pes"));
        EXPECT_FALSE(enabled("Tabak"));
        EXPECT_TRUE(nora().bNapity);
        ASSERT_TRUE(until("Zalita")) << dump();
        EXPECT_EQ(nora().nZaliti, round);
        EXPECT_TRUE(dynamic_cast<display::TimelineMovie*>(nora().animHubka->getChildAt(0))->isPlaying());
        EXPECT_EQ(nora().sprKost->visible(), round == 3);
        EXPECT_EQ(enabled("Kost"), round == 3);
        if (round == 3) {
            EXPECT_LT(nora().sprKost->alpha(), 0.5) << "the fade has just begun";
        }
        ASSERT_TRUE(until("PesStoji")) << dump();
    }
    EXPECT_EQ(nora().sprKost->alpha(), 1) << "faded in over half a second";

    ASSERT_TRUE(until("Vzbuzeny")) << dump();
    EXPECT_EQ(nora().animJezevec->currentFrame(), 2);
    EXPECT_TRUE(enabled("Jezevec"));

    dragOnto("Kost", "Jezevec");
    EXPECT_EQ(nora().animJezevec->currentFrame(), 7);
    EXPECT_FALSE(enabled("Kost"));
    EXPECT_FALSE(enabled("Jezevec"));
    EXPECT_FALSE(nora().sprKost->visible());
    EXPECT_EQ(dragContainers(), 0) << "the copy went with its container";
    EXPECT_TRUE(nora().zoomEnabled());

    tap("Tabak");
    EXPECT_EQ(nora().animTabak->currentFrame(), 2);
    clearRecords();
    tap("Tabak");
    EXPECT_EQ(nora().animPes->currentFrame(), 6);
    EXPECT_FALSE(enabled("Tabak"));
    EXPECT_FALSE(enabled("Pes"));
    EXPECT_EQ(nora().pendingTimers(), 1u);
    advance(1.9);
    EXPECT_FALSE(heard(line("weekFocusTo", {0, 2, kZoom, 5}))) << "not before two seconds";
    advance(0.2);
    EXPECT_TRUE(heard(line("weekFocusTo", {0, 2, kZoom, 5}))) << dump();

    ASSERT_TRUE(until("TabakPryc")) << dump();
    EXPECT_EQ(nora().animTabak->currentFrame(), 3);
    ASSERT_TRUE(until("PesOdchod")) << dump();
    EXPECT_EQ(calls("zatmeni").back(), R"(zatmeni(true, 1.3, "Les", "Nora", true))");
    ASSERT_TRUE(untilScene("Les")) << dump();
    EXPECT_TRUE(heard(R"(startScene("Les", "Nora"))")) << dump();
}

TEST_F(NoraPlay, DogAndWaterTapsCountOnlyWhileTheDogStands) {
    boot("Nora", "Les");
    ASSERT_TRUE(scene<scenes::Nora>());
    // Not standing yet (the fade-in is over, the dog still walks in): a water tap does nothing.
    fadeEnd();
    EXPECT_EQ(nora().animPes->currentFrame(), 1);
    tap("Voda");
    EXPECT_EQ(nora().animPes->currentFrame(), 1);
    EXPECT_TRUE(nora().bNapity);
    ASSERT_TRUE(until("PesStoji")) << dump();

    // The first dog tap counts as after drinking (the dog starts refreshed), the second not.
    tap("Pes");
    EXPECT_EQ(nora().animPes->currentFrame(), 3);
    EXPECT_FALSE(nora().bNapity);
    ASSERT_TRUE(until("PesStoji")) << dump();
    tap("Pes");
    EXPECT_EQ(nora().animPes->currentFrame(), 4);
    EXPECT_FALSE(nora().bNapity);
    ASSERT_TRUE(until("PesStoji")) << dump();
    drink();
    if (HasFatalFailure()) return;
    tap("Pes");
    EXPECT_EQ(nora().animPes->currentFrame(), 3);

    // While the dog reacts, a water tap does nothing, not even to bNapity.
    tap("Voda");
    EXPECT_EQ(nora().animPes->currentFrame(), 3);
    EXPECT_FALSE(nora().bNapity);
}

TEST_F(NoraPlay, ALaterFloodingNeitherFadesTheBoneAgainNorTouchesItsSensor) {
    start();
    if (HasFatalFailure()) return;
    uncoverTheBone();
    if (HasFatalFailure()) return;
    Global::instance().disableSensor("Kost");
    drink();
    EXPECT_EQ(nora().nZaliti, 4);
    EXPECT_EQ(nora().sprKost->alpha(), 1);
    EXPECT_FALSE(engine::core::Engine::currentJuggler()->containsTweens(nora().sprKost.get()));
    EXPECT_FALSE(enabled("Kost"));
}

TEST_F(NoraPlay, ABoneDroppedElsewhereShowsAgainAndCanBeDraggedAgain) {
    start();
    if (HasFatalFailure()) return;
    uncoverTheBone();
    if (HasFatalFailure()) return;
    for (const char* target : {"Voda", "Pes"}) {
        SCOPED_TRACE(target);
        // The dog's sensor is on while it stands.
        if (!enabled(target)) {
            ASSERT_TRUE(until("PesStoji")) << dump();
        }
        dragOnto("Kost", target);
        EXPECT_TRUE(nora().sprKost->visible());
        EXPECT_TRUE(enabled("Kost"));
        EXPECT_EQ(dragContainers(), 0);
        EXPECT_TRUE(nora().zoomEnabled());
    }
}

TEST_F(NoraPlay, ASecondFingerNeverLiftsASecondBone) {
    start();
    if (HasFatalFailure()) return;
    uncoverTheBone();
    if (HasFatalFailure()) return;
    const host::geom::Point bone = centreOf("Kost");
    const std::int32_t carrier = pressFingerAt(bone);
    EXPECT_EQ(dragContainers(), 1);
    moveFinger(carrier, host::geom::Point(bone.x + 30, bone.y + 30));
    // A second finger on the bone's spot, while the first carries it.
    const std::int32_t second = pressFingerAt(bone);
    EXPECT_EQ(dragContainers(), 1) << "one bone at a time";
    liftFinger(second, bone);
    EXPECT_EQ(dragContainers(), 1) << "the second finger drops nothing";
    EXPECT_FALSE(nora().sprKost->visible());
    liftFinger(carrier, host::geom::Point(bone.x + 30, bone.y + 30));
    EXPECT_EQ(dragContainers(), 0);
    EXPECT_TRUE(nora().sprKost->visible());
}

TEST_F(NoraPlay, TheBoneIsDroppedEvenAfterTheCameraMoved) {
    start();
    if (HasFatalFailure()) return;
    uncoverTheBone();
    if (HasFatalFailure()) return;
    advance(2.0);  // the opening glide is over: the player has the camera
    // One finger pans the camera, then another takes the bone and lets it go.
    const host::geom::Point empty = stagePoint("BG", 600, 200);
    const std::int32_t pan = pressFingerAt(empty);
    for (int i = 1; i <= 6; ++i) moveFinger(pan, host::geom::Point(empty.x, empty.y + 10 * i));
    ASSERT_TRUE(nora().wasMoving());
    const host::geom::Point bone = centreOf("Kost");
    const std::int32_t carrier = pressFingerAt(bone);
    ASSERT_EQ(dragContainers(), 1);
    moveFinger(carrier, host::geom::Point(bone.x - 40, bone.y));
    liftFinger(carrier, host::geom::Point(bone.x - 40, bone.y));
    EXPECT_EQ(dragContainers(), 0);
    EXPECT_TRUE(nora().sprKost->visible()) << "the bone lies in its place again";
    liftFinger(pan, host::geom::Point(empty.x, empty.y + 60));
}

TEST_F(NoraPlay, TobaccoTapsBeforeTheBadgerIsBusyOnlyTurnIt) {
    start();
    if (HasFatalFailure()) return;
    tap("Tabak");
    EXPECT_EQ(nora().animTabak->currentFrame(), 2);
    tap("Tabak");
    EXPECT_EQ(nora().animTabak->currentFrame(), 2);
    EXPECT_EQ(nora().animPes->currentFrame(), 2);
    EXPECT_EQ(nora().pendingTimers(), 0u);
}

TEST_F(NoraPlay, TheCameraTimerNeverReachesTheSceneAfterItHasGone) {
    start();
    if (HasFatalFailure()) return;
    uncoverTheBone();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(until("Vzbuzeny")) << dump();
    dragOnto("Kost", "Jezevec");
    tap("Tabak");
    tap("Tabak");
    ASSERT_EQ(nora().pendingTimers(), 1u);
    lang::Ref<scenes::Nora> gone(scene<scenes::Nora>());
    Global::instance().loadScene("Les");
    EXPECT_EQ(gone->pendingTimers(), 0u);
    clearRecords();
    advance(2.5);
    EXPECT_FALSE(heard(line("weekFocusTo", {0, 2, kZoom, 5}))) << dump();
}

}  // namespace
