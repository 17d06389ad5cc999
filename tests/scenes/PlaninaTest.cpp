// The meadow played on the synthetic level set: the landing, the trumpet flowers and their half
// second, the plant and the flower waking each other, the beetle carried onto the plant (hit,
// miss, a second finger), the dog, and the exit to the forest.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Global.h"
#include "display/Hvezdy.h"
#include "engine/animation/Juggler.h"
#include "engine/core/Engine.h"
#include "engine/events/TouchPhase.h"
#include "engine/events/TouchProcessor.h"
#include "States.h"
#include "scenes/Planina.h"
#include "support/Playthrough.h"

namespace {

using host::geom::Point;

// Fixture for the meadow tests, on top of Playthrough: raw finger events by id and phase, a check
// for a carried beetle, the juggler clock, and a boot that waits until the plant is open.
class PlaninaPlay : public km2test::Playthrough {
protected:
    scenes::Planina& planina() { return *scene<scenes::Planina>(); }

    // Queues one raw touch with an explicit id and phase at a stage point, then runs exactly one
    // frame so the touch processor has dispatched it before the next assertion. This lets a test
    // hold two fingers down at once or stop between BEGAN, MOVED and ENDED. The ASSERT only
    // returns from this helper.
    void finger(std::int32_t id, const char* phase, const Point& at) {
        engine::core::Engine* engine = engine::core::Engine::current();
        ASSERT_TRUE(engine && engine->touchProcessor());
        engine->touchProcessor()->enqueue(id, phase, at.x, at.y);
        runtime.runFrames(1);
    }
    // While a drag is in progress, the carried beetle hangs on the scene itself as a child named
    // "Broucek". A non-null result therefore means something is lifted, and null after ENDED means
    // it was dropped or returned.
    bool lifted() { return planina().getChildByName("Broucek") != nullptr; }
    // The juggler's elapsed time is the clock the flowers' half-second limit is measured on, so
    // the direct playTrubka checks below stamp and compare against it.
    double now() { return engine::core::Engine::currentJuggler()->elapsedTime(); }
    // Boots the meadow and waits until the plant takes the beetle.
    void toPlantOpen() {
        boot("Planina", "Poklop");
        ASSERT_TRUE(scene<scenes::Planina>());
        // "Pestik1" is the label after which the beetle may be put on the plant. The Slahoun
        // sensor being on is what the hit and second-finger tests rely on. Callers still check
        // HasFatalFailure, because a failed ASSERT here returns only from the helper.
        ASSERT_TRUE(reached("Pestik1")) << dump();
        ASSERT_TRUE(enabled("Slahoun"));
    }
};

TEST_F(PlaninaPlay, MainPathFromTheParachuteToTheForest) {
    boot("Planina", "Poklop");
    ASSERT_TRUE(scene<scenes::Planina>());
    auto& p = planina();
    // A click sensor attached to its sprite is what the later parent() checks test. Null parent()
    // afterwards shows the sensor was taken off that spot.
    ASSERT_TRUE(p.sprKlikSkret && p.sprKlikBrouk);
    EXPECT_EQ(p.sensorKlikSkret->parent(), p.sprKlikSkret.get());
    EXPECT_EQ(p.sensorKlikBrouk->parent(), p.sprKlikBrouk.get());
    ASSERT_TRUE(p.animSkretPadak);
    // The start state: the dog outside, pole, butterfly, plant and waiting beetle are off, while
    // the clickable gnome, beetles, dog, flower and flower sensors are on.
    for (const char* name : {"PesVenku", "Sloup", "Motyl", "Slahoun", "BroukCeka"}) EXPECT_FALSE(enabled(name)) << name;
    for (const char* name : {"KlikSkret", "KlikBrouk", "BroukLezi", "PesPadak", "Kvet", "T0", "T6b"}) {
        EXPECT_TRUE(enabled(name)) << name;
    }
    EXPECT_TRUE(heard(R"(playAtmoLoop("Planina/MusicPadak", 1, 3))")) << dump();
    EXPECT_TRUE(heard(R"(playAtmoLoop("Planina/AtmoPlanina", 1, 3))")) << dump();
    EXPECT_EQ(calls("addAchievement"), std::vector<std::string>{R"(addAchievement("Planina"))"});
    // Exactly one zatmeni call, the 1.5 s fade from black, is recorded at boot.
    EXPECT_EQ(calls("zatmeni"), std::vector<std::string>{"zatmeni(false, 1.5, null, null, false)"})
        << "the base fade from black only";
    EXPECT_TRUE(scenes::Scene::_layerBoky->parent());
    EXPECT_TRUE(scenes::Scene::_layerBoky->visible());
    EXPECT_EQ(display::Hvezdy::rotSpeed, 0);
    // The meadow sets the stars to (defaultSpeed + 0.0000005) * -10 with no rotation, and records
    // level 7 as the one to resume.
    EXPECT_DOUBLE_EQ(display::Hvezdy::speed, (display::Hvezdy::defaultSpeed() + 0.0000005) * -10);
    EXPECT_EQ(game::States::resumeLevel, 7);

    // A head, then its stem within half a second: one tone (once the fade from black is over).
    fadeEnd();
    clearRecords();
    // T3 and T3b in a row sound once at 0.7. The stem falls within half a second of its head's
    // tone, so it is dropped rather than played at its own volume.
    tap("T3");
    tap("T3b");
    EXPECT_EQ(calls("playSound"), std::vector<std::string>{R"(playSound("Planina/T3", 0.7))"});

    // The gnome comes down.
    tap("KlikSkret");
    // Tapping the gnome takes its click sensor off the sprite and starts his movie at frame 2. The
    // SkretDole label then sets bSkretDole and stops the parachute.
    EXPECT_FALSE(p.sensorKlikSkret->parent());
    EXPECT_TRUE(heard(R"(gotoAndPlay("SkretPadak", 2))")) << dump();
    ASSERT_TRUE(reached("SkretDole")) << dump();
    EXPECT_TRUE(p.bSkretDole);
    EXPECT_FALSE(p.animSkretPadak->isPlaying());

    // The plant wakes the flower, the flower the plant, which opens for the beetle.
    ASSERT_TRUE(reached("Slah")) << dump();
    EXPECT_TRUE(p.bSlah);
    ASSERT_TRUE(reached("KvetOtevreny")) << dump();
    ASSERT_TRUE(reached("Pestik1")) << dump();
    EXPECT_FALSE(p.animKvet->isPlaying());
    EXPECT_TRUE(enabled("Slahoun"));

    // The beetle onto the plant.
    clearRecords();
    // A drag onto the open plant is a hit. The carried copy is gone, the beetle shows at frame 2,
    // and its click sensor is removed. The lift sound and the drop sound are recorded in that
    // order, and rekniNevim is not called.
    drag("KlikBrouk", "Slahoun");
    EXPECT_FALSE(lifted());
    EXPECT_TRUE(p.animBroucek->visible());
    EXPECT_EQ(frameOf(p.animBroucek), 2);
    EXPECT_FALSE(p.sensorKlikBrouk->parent());
    // The plant is hidden and stopped while it holds the beetle. The BroukCeka label shows it and
    // plays it again.
    EXPECT_FALSE(p.animSlah->visible());
    EXPECT_FALSE(p.animSlah->isPlaying());
    EXPECT_EQ(calls("playSound"), (std::vector<std::string>{R"(playSound("Planina/BroukVzani", 1))",
                                                           R"(playSound("Planina/BroukPolozeni", 1))"}));
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{});

    ASSERT_TRUE(reached("BroukCeka")) << dump();
    EXPECT_TRUE(p.bBroukCeka);
    EXPECT_TRUE(enabled("BroukCeka"));
    EXPECT_TRUE(p.animSlah->visible());
    EXPECT_TRUE(p.animSlah->isPlaying());
    EXPECT_FALSE(enabled("BroukLezi")) << "the big beetle was lifted away before";

    clearRecords();
    // The waiting beetle, tapped with the gnome already down, sends the dog to frame 4 and the
    // beetle to frame 3, and its sensor goes off.
    tap("BroukCeka");
    EXPECT_EQ(calls("playSound"), std::vector<std::string>{R"(playSound("Planina/BroukVzani", 1))"});
    EXPECT_EQ(frameOf(p.animPes), 4);
    EXPECT_EQ(frameOf(p.animBroucek), 3);
    EXPECT_FALSE(enabled("BroukCeka"));

    ASSERT_TRUE(reached("Odchod")) << dump();
    // The exit fades for 1.4 s to "Les", naming "Planina" as where it came from, and the forest
    // scene then starts with that pair.
    EXPECT_EQ(calls("zatmeni").back(), R"(zatmeni(true, 1.4, "Les", "Planina", true))");
    ASSERT_TRUE(untilScene("Les")) << dump();
    EXPECT_TRUE(heard(R"(startScene("Les", "Planina"))")) << dump();
}

TEST_F(PlaninaPlay, ArrivalFromTheMenuIsTheSameMeadow) {
    // Booting with "Logo" as the arrival and the extra {7, 7} argument still attaches the beetle's
    // sensor and keeps the plant closed until the same "Pestik1" label.
    boot("Planina", "Logo", {7, 7});
    ASSERT_TRUE(scene<scenes::Planina>());
    EXPECT_EQ(planina().sensorKlikBrouk->parent(), planina().sprKlikBrouk.get());
    EXPECT_FALSE(enabled("Slahoun"));
    ASSERT_TRUE(reached("Pestik1")) << dump();
}

TEST_F(PlaninaPlay, TheFlowersPlayTheirTonesOncePerHalfSecond) {
    boot("Planina", "Poklop");
    ASSERT_TRUE(scene<scenes::Planina>());
    fadeEnd();
    // Waiting 0.6 s after the fade moves the clock past any earlier tone's half second before the
    // tune starts.
    advance(0.6);
    clearRecords();
    // A tune over the seven heads: each its own tone at 0.7.
    for (const char* head : {"T0", "T1", "T2", "T3", "T4", "T5", "T6"}) tap(head);
    std::vector<std::string> heads;
    // The expected calls are playSound("Planina/T0", 0.7) through playSound("Planina/T6", 0.7),
    // one per head, in tap order.
    for (int i = 0; i <= 6; ++i) heads.push_back("playSound(\"Planina/T" + std::to_string(i) + "\", 0.7)");
    EXPECT_EQ(calls("playSound"), heads);

    // The stems at once: all still sounding. Then, past half a second, at 1.0.
    clearRecords();
    // Each stem is tapped right after its own head sounded, so both are still inside their
    // flower's half second and nothing plays.
    for (const char* stem : {"T0b", "T6b"}) tap(stem);
    EXPECT_EQ(calls("playSound"), std::vector<std::string>{});
    // Once past the half second, the stems sound at volume 1. A stem plays its flower's tone
    // louder than a head does.
    advance(0.5);
    tap("T0b");
    tap("T6b");
    EXPECT_EQ(calls("playSound"), (std::vector<std::string>{R"(playSound("Planina/T0", 1))",
                                                           R"(playSound("Planina/T6", 1))"}));

    // Two fingers on two flowers in one frame: both tones.
    advance(0.6);
    clearRecords();
    finger(31, engine::events::TouchPhase::BEGAN, centreOf("T1"));
    finger(32, engine::events::TouchPhase::BEGAN, centreOf("T2b"));
    finger(31, engine::events::TouchPhase::ENDED, centreOf("T1"));
    finger(32, engine::events::TouchPhase::ENDED, centreOf("T2b"));
    EXPECT_EQ(calls("playSound"), (std::vector<std::string>{R"(playSound("Planina/T1", 0.7))",
                                                           R"(playSound("Planina/T2", 1))"}));

    // The half second is on the juggler's clock: exactly 0.5 s after the start is too soon.
    auto& p = planina();
    clearRecords();
    // numTrubky[5] holds the clock time of flower 5's last tone. Setting it to exactly now - 0.5
    // is refused, because the gap must be greater than half a second.
    p.numTrubky[5] = now() - 0.5;
    p.playTrubka(5, 1.0);
    EXPECT_EQ(calls("playSound"), std::vector<std::string>{});
    p.numTrubky[5] = now() - 0.5001;
    p.playTrubka(5, 1.0);
    EXPECT_EQ(calls("playSound"), std::vector<std::string>{R"(playSound("Planina/T5", 1))"});
    EXPECT_EQ(p.numTrubky[5], now());
}

TEST_F(PlaninaPlay, ABeetleThatMissesThePlantComesBack) {
    boot("Planina", "Poklop");
    ASSERT_TRUE(scene<scenes::Planina>());
    auto& p = planina();
    fadeEnd();
    // The plant is still closed: over it is a miss too.
    ASSERT_FALSE(enabled("Slahoun"));
    for (const char* target : {"Slahoun", "PesPadak"}) {
        SCOPED_TRACE(target);
        clearRecords();
        const Point from = centreOf("KlikBrouk"), to = centreOf(target);
        // BEGAN on the beetle lifts it at once. The copy hangs on the scene and the beetle's own
        // movie is hidden while it is carried.
        finger(21, engine::events::TouchPhase::BEGAN, from);
        EXPECT_TRUE(lifted());
        EXPECT_FALSE(p.animBroucek->visible());
        finger(21, engine::events::TouchPhase::MOVED, to);
        finger(21, engine::events::TouchPhase::ENDED, to);
        // A miss puts everything back: the copy is gone, the beetle shows at frame 1 with its
        // inner movie playing, and its sensor is attached again. rekniNevim(2) is recorded once
        // with the drop sound, and zoom is enabled again.
        EXPECT_FALSE(lifted());
        EXPECT_TRUE(p.animBroucek->visible());
        EXPECT_EQ(frameOf(p.animBroucek), 1);
        auto* inner = dynamic_cast<display::TimelineMovie*>(p.animBroucek->getChildAt(0));
        ASSERT_TRUE(inner);
        EXPECT_TRUE(inner->isPlaying());
        EXPECT_EQ(p.sensorKlikBrouk->parent(), p.sprKlikBrouk.get());
        EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{"rekniNevim(2)"});
        EXPECT_TRUE(heard(R"(playSound("Planina/BroukPolozeni", 1))")) << dump();
        EXPECT_TRUE(p.zoomEnabled());
        // The clock moves on before the next round lifts the beetle again.
        advance(0.6);
    }
}

TEST_F(PlaninaPlay, ASecondFingerNeitherLiftsNorDropsTheBeetle) {
    toPlantOpen();
    if (HasFatalFailure()) return;
    auto& p = planina();
    clearRecords();
    const Point spot = centreOf("KlikBrouk"), plant = centreOf("Slahoun");
    finger(11, engine::events::TouchPhase::BEGAN, spot);
    ASSERT_TRUE(lifted());
    finger(11, engine::events::TouchPhase::MOVED, Point(spot.x + 30, spot.y));
    // A second finger on the beetle's spot, lifted over the plant: nothing happens.
    finger(12, engine::events::TouchPhase::BEGAN, spot);
    finger(12, engine::events::TouchPhase::MOVED, plant);
    finger(12, engine::events::TouchPhase::ENDED, plant);
    EXPECT_TRUE(lifted()) << "the beetle stays in the first finger";
    EXPECT_FALSE(p.animBroucek->visible());
    EXPECT_EQ(frameOf(p.animBroucek), 1);
    EXPECT_EQ(calls("playSound"), std::vector<std::string>{R"(playSound("Planina/BroukVzani", 1))"}) << dump();
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{});

    // Only the carrying finger's own ENDED over the plant counts as the hit: frame 2, and the
    // click sensor is taken away.
    finger(11, engine::events::TouchPhase::MOVED, plant);
    finger(11, engine::events::TouchPhase::ENDED, plant);
    EXPECT_FALSE(lifted());
    EXPECT_EQ(frameOf(p.animBroucek), 2);
    EXPECT_FALSE(p.sensorKlikBrouk->parent());
}

TEST_F(PlaninaPlay, TheWaitingBeetleNeedsTheGnomeOnTheGround) {
    toPlantOpen();
    if (HasFatalFailure()) return;
    auto& p = planina();
    drag("KlikBrouk", "Slahoun");
    ASSERT_TRUE(reached("BroukCeka")) << dump();
    // The gnome was never tapped, so he is still on the swing.
    ASSERT_FALSE(p.bSkretDole);
    clearRecords();
    // With the gnome not down, tapping the waiting beetle plays the lift sound and rekniNevim(2).
    // The sensor stays on and the dog does not move (frame 1).
    tap("BroukCeka");
    EXPECT_EQ(calls("playSound").front(), R"(playSound("Planina/BroukVzani", 1))");
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{"rekniNevim(2)"});
    EXPECT_TRUE(enabled("BroukCeka"));
    EXPECT_EQ(frameOf(p.animPes), 1);
    // The gnome lands: the spot is opened again, and now the dog goes.
    tap("KlikSkret");
    ASSERT_TRUE(reached("SkretDole")) << dump();
    tap("BroukCeka");
    EXPECT_EQ(frameOf(p.animPes), 4);
}

TEST_F(PlaninaPlay, TheDogComesOutAndGoesToThePole) {
    boot("Planina", "Poklop");
    ASSERT_TRUE(scene<scenes::Planina>());
    auto& p = planina();
    fadeEnd();
    // Tapping the dog in the doorway sets bPesVen and turns that sensor off. The PesVenku label
    // then turns on the dog outside and the pole.
    tap("PesPadak");
    EXPECT_TRUE(p.bPesVen);
    EXPECT_FALSE(enabled("PesPadak"));
    ASSERT_TRUE(reached("PesVenku")) << dump();
    EXPECT_TRUE(enabled("PesVenku"));
    EXPECT_TRUE(enabled("Sloup"));
    // Two seconds later the dog is still at frame 1, so he does not go to the pole by himself;
    // only the Sloup tap sends him (frame 2).
    advance(2.0);
    EXPECT_EQ(frameOf(p.animPes), 1) << "the dog waits at the door for a touch";
    tap("Sloup");
    EXPECT_FALSE(enabled("PesVenku"));
    ASSERT_TRUE(reached("PesSloup")) << dump();
    EXPECT_EQ(frameOf(p.animPes), 2);
}

TEST_F(PlaninaPlay, SwingButterflyAndBeetleLabels) {
    boot("Planina", "Poklop");
    ASSERT_TRUE(scene<scenes::Planina>());
    auto& p = planina();
    fadeEnd();
    // The big beetle hurries under the finger and clicks up to its frame 19.
    for (int frame : {19, 20}) {
        clearRecords();
        p.animBrouk->gotoAndStop(frame);
        tap("BroukLezi");
        EXPECT_EQ(calls("playSound").size(), frame <= 19 ? 1u : 0u) << frame;
        if (frame <= 19) {
            EXPECT_EQ(calls("playSound")[0], R"(playSound("Planina/BroukVelkejKlik", 1))");
        }
    }

    // The fall from the swing acts only while it swings.
    p.onAnimLabel(nullptr, "TestPad");
    EXPECT_TRUE(p.animSkret->visible());
    EXPECT_EQ(p.sensorKlikSkret->parent(), p.sprKlikSkret.get());
    p.onAnimLabel(nullptr, "Houp1");
    // bBroukCeka is set by hand. After Houp1, TestPad hides the gnome, removes and disables his
    // sensor, sets the dog to frame 3, and leaves BroukCeka enabled.
    p.bBroukCeka = true;
    p.onAnimLabel(nullptr, "TestPad");
    EXPECT_FALSE(p.animSkret->visible());
    EXPECT_FALSE(p.sensorKlikSkret->parent());
    EXPECT_FALSE(enabled("KlikSkret"));
    EXPECT_EQ(frameOf(p.animPes), 3);
    EXPECT_TRUE(enabled("BroukCeka"));

    // The butterfly sits, is touched and flies off.
    p.onAnimLabel(nullptr, "Motyl1");
    ASSERT_TRUE(enabled("Motyl"));
    tap("Motyl");
    EXPECT_EQ(frameOf(p.animMotyl), 3);
    EXPECT_FALSE(enabled("Motyl"));
    // Or the opening flower scares it away.
    p.onAnimLabel(nullptr, "Motyl1");
    // With bSlah cleared, the KvetOtevreny label clears bMotyl and turns the butterfly's sensor
    // off, so a sitting butterfly leaves when the flower opens.
    p.bSlah = false;
    p.onAnimLabel(nullptr, "KvetOtevreny");
    EXPECT_FALSE(p.bMotyl);
    EXPECT_FALSE(enabled("Motyl"));

}

TEST_F(PlaninaPlay, LeavingWithTheBeetleInTheHand) {
    toPlantOpen();
    if (HasFatalFailure()) return;
    const Point spot = centreOf("KlikBrouk");
    finger(5, engine::events::TouchPhase::BEGAN, spot);
    ASSERT_TRUE(lifted());
    // The Ref keeps the old meadow object alive through loadScene so its state can be checked
    // afterwards. loadScene clears _layerScene at once.
    lang::Ref<scenes::Planina> gone(scene<scenes::Planina>());
    core::Global::instance().loadScene("Les");
    EXPECT_FALSE(gone->_layerScene);
    ASSERT_TRUE(untilScene("Les"));
    clearRecords();
    // The finger that lifted the beetle ends only after the forest is running. The old scene
    // records no drop sound and no longer holds the carried copy.
    finger(5, engine::events::TouchPhase::ENDED, spot);
    advance(1.0);
    EXPECT_FALSE(heard(R"(playSound("Planina/BroukPolozeni", 1))")) << "the old meadow drops nothing\n" << dump();
    EXPECT_FALSE(gone->getChildByName("Broucek")) << "the carried beetle went with the meadow";
}

}  // namespace
