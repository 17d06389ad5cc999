// The hub asteroid played on the synthetic level set: the three set-ups, the first visit with
// the aphid and the walk to the snail, the return from the snail up to the ladder, the departure
// with its space flight, the aphid's drops and the spots, the cockpit and the robot.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Global.h"
#include "display/Hvezdy.h"
#include "engine/animation/Juggler.h"
#include "engine/core/Engine.h"
#include "engine/events/TouchPhase.h"
#include "engine/events/TouchProcessor.h"
#include "lang/Gcc12Quirks.h"
#include "scenes/Poklop.h"
#include "support/Playthrough.h"

namespace {

using core::Global;

// The zoom is kept as text so that expected call strings match the recorder's formatting of the
// number digit for digit.
const char* const kZoom = "0.25490195670239646";

// Fixture for the asteroid: repeated visits from a given arrival, aiming for the aphid that hangs
// offset from the finger, and a check on the hint arrow's fade.
class PoklopPlay : public km2test::Playthrough {
protected:
    scenes::Poklop& poklop() { return *scene<scenes::Poklop>(); }

    // The first call starts the game at the asteroid; later ones come back to it from `arrival`.
    void visit(const std::string& arrival) {
        // The first call boots the game straight into the asteroid. Later calls go through a
        // normal scene load, so one test can visit several times: the second arrival in the loop,
        // the second half of the spots test, and each row of the drop table.
        if (!booted_) {
            booted_ = true;
            boot("Poklop", arrival);
        } else {
            clearRecords();
            // The arrival is handed over through lastScenePosition. An empty arrival is stored as
            // a default-constructed lang::String.
            Global::instance().lastScenePosition = arrival.empty() ? lang::String() : lang::String(arrival);
            Global::instance().loadScene("Poklop");
            ASSERT_TRUE(untilScene("Poklop")) << dump();
        }
        ASSERT_TRUE(scene<scenes::Poklop>()) << dump();
    }
    // False until the first visit. It decides between boot and loadScene in visit.
    bool booted_ = false;
    // The first visit played on until the tendril has caught the gnome.
    void toCaught() {
        visit("Intro");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(until("Lapeny", 15)) << dump();
    }
    // Where the finger must lift so that the aphid, hanging `lift` points above it (the lift
    // offset, scaled for the screen), lands on the point (x, y) of the sensor's rectangle.
    host::geom::Point aim(const std::string& sensor, double x, double y, double lift) {
        // Converts a point of the sensor's rectangle to stage coordinates, then subtracts lift
        // scaled by DPI from y. With lift -60 and a scale of 2, the finger point lies 120 below
        // the target, so the aphid hanging above the finger lands on it.
        host::geom::Point at = stagePoint(sensor, x, y);
        at.y -= lift * Global::scaleByDPI();
        return at;
    }
    host::geom::Point aimCentre(const std::string& sensor, double lift) {
        // EXPECT rather than ASSERT, so an unknown sensor records a failure and falls back to a
        // default point instead of leaving the caller.
        display::ISensor* s = Global::instance().getSensor(sensor);
        EXPECT_TRUE(s) << sensor;
        return s ? aim(sensor, s->sensorWidth() / 2, s->sensorHeight() / 2, lift) : host::geom::Point();
    }
    // A drag slow enough for the lift to have ended (0.5 s) when the finger comes up.
    void carryAphid(const std::string& from, const host::geom::Point& to) { dragTo(from, to, 40); }

    // True only while the juggler has tweens on the aphid arrow movie. The null checks keep it
    // false when there is no juggler or the movie is gone.
    bool arrowFading() const {
        auto* juggler = engine::core::Engine::currentJuggler();
        return juggler && poklop().animSipkaMsice && juggler->containsTweens(poklop().animSipkaMsice.get());
    }
    // The const overload lets the const arrowFading reach the scene.
    scenes::Poklop& poklop() const { return *scene<scenes::Poklop>(); }
};

// Builds "call(args)" text in the same shape as the recorded calls, for indexOf and heard.
std::string line(const std::string& call, const std::string& args) { return call + "(" + args + ")"; }

// ---------------------------------------------------------------------------------------------
// First visit
// ---------------------------------------------------------------------------------------------

TEST_F(PoklopPlay, FirstVisitFreesTheGnomeWithTheAphidAndWalksToTheSnail) {
    visit("Intro");
    if (HasFatalFailure()) return;
    EXPECT_EQ(calls("addAchievement"), std::vector<std::string>{R"(addAchievement("Poklop"))"});
    EXPECT_TRUE(heard(R"(playAtmoLoop("Poklop/PoklopPalmy", 1, 3))")) << dump();
    EXPECT_EQ(calls("playSound"), std::vector<std::string>{});
    EXPECT_TRUE(heard("zatmeni(false, 3.6, null, null, false)")) << dump();
    // indexOf gives record positions. The opening weekFocusTo must come after the focusTo it
    // starts from.
    const int focus = indexOf(line("focusTo", std::string("0, 1.9990702070608695, ") + kZoom + ", false, false, false"));
    EXPECT_GE(focus, 0) << dump();
    EXPECT_GT(indexOf(line("weekFocusTo", std::string("0, 0.12, ") + kZoom + ", 9")), focus) << dump();
    const std::vector<std::string> spots = {"C0", "C1", "C2", "C3", "C4",  "C5",  "C6",  "C7",
                                            "C8", "C9", "C10", "C11", "C12", "C13", "Msice"};
    EXPECT_EQ(enabledSensors(), spots);
    // 21 sensors are registered but only the 15 listed are on, so six start disabled.
    EXPECT_EQ(core::Global::mSensors.size(), 21u);
    EXPECT_FALSE(poklop().bOdlet);
    EXPECT_TRUE(poklop().bSipkaMsice);
    ASSERT_TRUE(poklop().animSkret && poklop().animSkret2 && poklop().animRaketa && poklop().animRobot &&
                poklop().animPoklop && poklop().animSlahoun && poklop().animMsice && poklop().animSipka &&
                poklop().animSipkaMsice && poklop().animKokpit);
    EXPECT_TRUE(poklop().animKokpit->visible());

    // The opening fade's own end changes nothing.
    clearRecords();
    // On this visit the end of the opening fade records neither a fade nor a camera move. Compare
    // the departure, whose camera glide starts at fadeEnd.
    fadeEnd();
    EXPECT_EQ(calls("zatmeni"), std::vector<std::string>{}) << dump();
    EXPECT_EQ(calls("weekFocusTo"), std::vector<std::string>{}) << dump();

    // The hatch opens and the tendril licks the gnome.
    ASSERT_TRUE(until("Poklop1")) << dump();
    ASSERT_TRUE(until("Poklop0")) << dump();
    EXPECT_EQ(poklop().animPoklop->currentFrame(), 2);
    ASSERT_TRUE(until("Vyliza")) << dump();
    EXPECT_EQ(poklop().animSkret->currentFrame(), 2);
    ASSERT_TRUE(until("Slahoun")) << dump();
    ASSERT_TRUE(until("Lapeny")) << dump();
    EXPECT_TRUE(poklop().bSkretLapeny);
    EXPECT_TRUE(enabled("Slahoun"));
    EXPECT_TRUE(heard(R"(play("SipkaMsice"))")) << dump();

    // The aphid lifted: the drop area opens, the hint arrow fades out.
    clearRecords();
    const host::geom::Point target = aimCentre("MsiceDrop", -60);
    // Pressing the aphid lifts it (frame 2), turns on the drop area, and starts the hint arrow's
    // fade.
    const std::int32_t finger = pressFinger("Msice");
    EXPECT_EQ(poklop().animMsice->currentFrame(), 2);
    EXPECT_TRUE(enabled("MsiceDrop"));
    EXPECT_TRUE(arrowFading());
    // Forty steps, each a fortieth of the way from the aphid's current centre to the target. At i
    // = 20 the finger is halfway.
    for (int i = 1; i <= 40; ++i) {
        const host::geom::Point from = centreOf("Msice");
        moveFinger(finger, host::geom::Point(from.x + (target.x - from.x) * i / 40, from.y + (target.y - from.y) * i / 40));
    }
    advance(0.5);
    EXPECT_LT(poklop().animSipkaMsice->alpha(), 0.5);
    liftFinger(finger, target);

    // Dropped at the tendril with the gnome caught: he is free.
    EXPECT_EQ(poklop().animMsice->currentFrame(), 3);
    EXPECT_EQ(poklop().animSkret->currentFrame(), 3);
    EXPECT_FALSE(poklop().bSipkaMsice);
    EXPECT_TRUE(heard(R"(playSound("Poklop/Msicazere", 0.4))")) << dump();
    // The expected sensors are the spots without Msice, with Kokpit added.
    std::vector<std::string> after(spots.begin(), spots.end() - 1);
    after.push_back("Kokpit");  // the rocket came down while the gnome was idle
    EXPECT_EQ(enabledSensors(), after);
    EXPECT_EQ(calls("rekniSound"), std::vector<std::string>{});
    ASSERT_TRUE(until("TestSipkaMsice")) << dump();
    EXPECT_FALSE(poklop().animSipkaMsice->visible()) << "the retired arrow hides at its test label";

    ASSERT_TRUE(until("Pusteny")) << dump();
    EXPECT_TRUE(enabled("Robot"));
    EXPECT_TRUE(enabled("P0"));
    EXPECT_TRUE(heard(R"(play("sipka"))")) << dump();

    clearRecords();
    // Tapping the path P0 walks the gnome off (frame 4), turns P0 off and stops the walking arrow.
    // The OdchodSnekoun label then fades for 1.3 s to "Snekoun".
    tap("P0");
    EXPECT_EQ(poklop().animSkret->currentFrame(), 4);
    EXPECT_FALSE(enabled("P0"));
    EXPECT_FALSE(poklop().animSipka->isPlaying());

    ASSERT_TRUE(until("OdchodSnekoun")) << dump();
    EXPECT_EQ(calls("zatmeni").back(), R"(zatmeni(true, 1.3, "Snekoun", "Poklop", true))");
    ASSERT_TRUE(untilScene("Snekoun")) << dump();
    EXPECT_TRUE(heard(R"(startScene("Snekoun", "Poklop"))")) << dump();
}

TEST_F(PoklopPlay, EveryArrivalButSnekounAndBudoarIsAFirstVisit) {
    // Logo and the empty arrival both produce the first-visit set-up. The first pass boots and the
    // second reloads, so both paths of visit are covered.
    for (const std::string arrival : {"Logo", ""}) {
        SCOPED_TRACE("arrival \"" + arrival + "\"");
        visit(arrival);
        if (HasFatalFailure()) return;
        EXPECT_EQ(calls("addAchievement"), std::vector<std::string>{R"(addAchievement("Poklop"))"});
        EXPECT_TRUE(heard(line("weekFocusTo", std::string("0, 0.12, ") + kZoom + ", 9"))) << dump();
        EXPECT_TRUE(poklop().animSkret->currentFrame() == 1 && poklop().animMsice->currentFrame() == 1);
        EXPECT_TRUE(poklop().animKokpit->visible());
    }
}

TEST_F(PoklopPlay, TheTendrilTapSpeedsTheStruggleAndItsLabelRestartsTheMovieThatRaisedIt) {
    toCaught();
    if (HasFatalFailure()) return;
    display::TimelineMovie* struggle = nullptr;
    // The struggle is the movie inside the movie inside animSkret. The casts yield null if that
    // nesting differs, and the ASSERT then stops the test.
    if (auto* script = dynamic_cast<display::TimelineMovie*>(poklop().animSkret->getChildAt(0))) {
        struggle = dynamic_cast<display::TimelineMovie*>(script->getChildAt(0));
    }
    ASSERT_TRUE(struggle);
    // Below the drop area, which is off now, so the tendril itself takes the touch.
    tapAt("Slahoun", 39, 71);
    // The tap sets bPomoc and speeds the struggle to 25 fps. At its TestPomoc label it clears
    // bPomoc and restarts the struggle from the start while it keeps playing.
    EXPECT_TRUE(poklop().bPomoc);
    EXPECT_EQ(struggle->fps(), 25);

    ASSERT_TRUE(until("TestPomoc")) << dump();
    EXPECT_FALSE(poklop().bPomoc);
    EXPECT_LE(struggle->currentFrame(), 2) << "back at its start";
    EXPECT_TRUE(struggle->isPlaying());

    // Without a tap the loop runs through its label.
    ASSERT_TRUE(until("TestPomoc")) << dump();
    EXPECT_GE(struggle->currentFrame(), 18);
}

TEST_F(PoklopPlay, SpotsPlayOnceAndATouchThatDraggedTheCameraDoesNothing) {
    visit("Intro");
    if (HasFatalFailure()) return;
    fadeEnd();
    advance(2.0);  // the opening camera move is over: the player has the camera
    for (int i = 0; i <= 13; ++i) {
        // GCC 12 warns falsely about the standard library here (lang/Gcc12Quirks.h).
        KM2_GCC12_QUIET_RESTRICT_BEGIN
        const std::string spot = "C" + std::to_string(i);
        KM2_GCC12_QUIET_END
        SCOPED_TRACE(spot);
        clearRecords();
        tap(spot);
        // Each spot plays its own movie once and turns its sensor off, so a second tap is
        // impossible.
        EXPECT_EQ(calls("play"), std::vector<std::string>{R"(play(")" + spot + R"("))"}) << dump();
        EXPECT_FALSE(enabled(spot));
    }
    EXPECT_EQ(enabledSensors(), (std::vector<std::string>{"Kokpit", "Msice"})) << "the rocket came down meanwhile";

    // A fresh visit: a finger that drags the camera from a spot leaves it alone.
    visit("Intro");
    if (HasFatalFailure()) return;
    fadeEnd();
    advance(2.0);
    clearRecords();
    // A drag from C8 to C3 pans the camera. Neither spot plays, and C8 stays on.
    drag("C8", "C3");
    EXPECT_EQ(calls("play"), std::vector<std::string>{}) << dump();
    EXPECT_TRUE(enabled("C8"));
}

TEST_F(PoklopPlay, TheSleepingRobotLetsTheRocketDownAndTheIdleGnomeOpensTheCockpit) {
    visit("Intro");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(until("Usnul")) << dump();
    EXPECT_EQ(poklop().animRaketa->currentFrame(), 2);
    ASSERT_TRUE(until("RaketaDole")) << dump();
    EXPECT_EQ(poklop().animRaketa->currentFrame(), 3);
    ASSERT_TRUE(enabled("Kokpit"));
    fadeEnd();  // the black of the fade-in takes every touch until it has gone
    ASSERT_EQ(poklop().animSkret->currentFrame(), 1) << "the hatch is still shut";

    // Not while the gnome is busy.
    poklop().animSkret->gotoAndStop(2);
    clearRecords();
    tap("Kokpit");
    EXPECT_EQ(calls("play"), std::vector<std::string>{}) << dump();
    EXPECT_TRUE(enabled("Kokpit"));

    poklop().animSkret->gotoAndStop(1);
    clearRecords();
    tap("Kokpit");
    EXPECT_EQ(calls("play"), std::vector<std::string>{R"(play("Kokpit"))"}) << dump();
    EXPECT_FALSE(enabled("Kokpit"));
}

TEST_F(PoklopPlay, TheRobotTappedTooEarlyIsRefusedOncePerHalfSecond) {
    toCaught();
    if (HasFatalFailure()) return;
    // The aphid is dropped on the drop area to free the gnome, so the robot's sensor comes on at
    // "Pusteny".
    carryAphid("Msice", aimCentre("MsiceDrop", -60));
    ASSERT_TRUE(until("Pusteny")) << dump();
    clearRecords();
    // A tap before the robot may be woken calls rekniNevim(1) and plays one sound. The rfind(...,
    // 0) == 0 test only checks that the name starts with "Univerzal/SkretNe_".
    tap("Robot");
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{"rekniNevim(1)"});
    ASSERT_EQ(calls("playSound").size(), 1u) << dump();
    EXPECT_EQ(calls("playSound")[0].rfind(R"(playSound("Univerzal/SkretNe_)", 0), 0u) << dump();
    // A second tap within half a second calls rekniNevim again but plays no sound. The robot stays
    // enabled and the second gnome stays at frame 1.
    tap("Robot");
    EXPECT_EQ(calls("rekniNevim").size(), 2u);
    EXPECT_EQ(calls("playSound").size(), 1u) << "the second line within 0.5 s stays silent";
    EXPECT_TRUE(enabled("Robot"));
    EXPECT_EQ(poklop().animSkret2->currentFrame(), 1);
}

// ---------------------------------------------------------------------------------------------
// The aphid
// ---------------------------------------------------------------------------------------------

struct Drop {
    // The label shown by SCOPED_TRACE for the row.
    const char* what;
    bool caught;         // the gnome is caught before the drop
    const char* sensor;  // where the aphid's picture lands (null: nowhere near a sensor but BG)
    double x, y;         // the point of that sensor's rectangle
    bool kept;           // the aphid stays at the tendril
    // The drop retires the hint arrow (bSipkaMsice false) even though the aphid is not kept.
    bool arrowRetired;
};

TEST_F(PoklopPlay, AphidDropsHitMissAndReleaseElsewhere) {
    const Drop drops[] = {
        {"on the drop area, gnome caught", true, "MsiceDrop", 73, 40, true, true},
        {"on the tendril below the drop area", true, "Slahoun", 39, 71, true, true},
        {"on the background", true, "BG", 850, 1000, false, false},
        {"back on its own place", true, "Msice", 50, 43, false, false},
        {"on another spot, gnome caught", true, "C5", 80, 58, false, true},
        {"on another spot, gnome free", false, "C5", 80, 58, false, false},
    };
    // Each row starts a new visit of its own, so the rows do not share state. Only the caught rows
    // wait for "Lapeny".
    for (const Drop& drop : drops) {
        SCOPED_TRACE(drop.what);
        if (drop.caught) {
            toCaught();
        } else {
            visit("Intro");
            fadeEnd();
        }
        if (HasFatalFailure()) return;
        // The arrow shows (and fades) from the start in the level: a drop fades it back in.
        clearRecords();
        carryAphid("Msice", aim(drop.sensor, drop.x, drop.y, -60));
        // liftedAphid is null once the finger is up, whether the drop hit or missed.
        EXPECT_FALSE(poklop().liftedAphid()) << "the drag ended";
        if (drop.kept) {
            EXPECT_EQ(poklop().animMsice->currentFrame(), 3);
            EXPECT_FALSE(enabled("Msice"));
            EXPECT_FALSE(enabled("MsiceDrop"));
            EXPECT_FALSE(enabled("Slahoun"));
            EXPECT_EQ(poklop().animSkret->currentFrame(), 3);
            EXPECT_TRUE(heard(R"(playSound("Poklop/Msicazere", 0.4))")) << dump();
            EXPECT_EQ(calls("rekniSound"), std::vector<std::string>{});
        } else {
            EXPECT_EQ(poklop().animMsice->currentFrame(), 1);
            EXPECT_TRUE(enabled("Msice"));
            EXPECT_FALSE(enabled("MsiceDrop"));
            EXPECT_EQ(calls("rekniSound"), std::vector<std::string>{R"(rekniSound("Poklop/Msicazere", 0.1))"})
                << dump();
            EXPECT_NE(poklop().animSkret->currentFrame(), 3);
        }
        // The arrow stays only when the aphid was neither kept nor the arrow retired. For the
        // background row that gives !false && !false, which is true, and the arrow fades back in.
        // For the caught C5 row it gives false.
        EXPECT_EQ(poklop().bSipkaMsice, !drop.kept && !drop.arrowRetired);
        if (!drop.kept && !drop.arrowRetired) {
            EXPECT_TRUE(arrowFading()) << "the arrow fades back in";
        }
    }
}

TEST_F(PoklopPlay, AnAphidLeftAtTheTendrilEarlyIsLiftedHigherAndFreesTheGnomeWhenHeIsCaught) {
    visit("Intro");
    if (HasFatalFailure()) return;
    fadeEnd();
    // Without waiting for "Lapeny" the gnome is not caught yet. The aphid still stays at the
    // tendril (frame 3) but plays no sound, and the drop area stays on.
    carryAphid("Msice", aimCentre("MsiceDrop", -60));
    EXPECT_EQ(poklop().animMsice->currentFrame(), 3);
    EXPECT_FALSE(enabled("Msice"));
    EXPECT_TRUE(enabled("MsiceDrop")) << "it may be lifted again from there";
    EXPECT_FALSE(poklop().bSipkaMsice);
    EXPECT_EQ(calls("playSound"), std::vector<std::string>{}) << "the gnome is not caught yet";

    // Lifted from the drop area it hangs 75 points above the finger.
    const std::int32_t finger = pressFinger("MsiceDrop");
    EXPECT_EQ(poklop().animMsice->currentFrame(), 2);
    advance(0.6);
    auto* lifted = poklop().liftedAphid();
    ASSERT_TRUE(lifted && lifted->numChildren() == 1);
    // Lifted from the drop area, the picture hangs 75 points up at scale 0.85. At a DPI scale of 1
    // its y is -75 × 0.85 = -63.75.
    EXPECT_NEAR(lifted->getChildAt(0)->y(), -75 * 0.85 * Global::scaleByDPI(), 1e-9);
    EXPECT_NEAR(lifted->getChildAt(0)->scaleY(), 0.85, 1e-9);
    // The finger aims with lift -75 to match that larger offset.
    liftFinger(finger, aimCentre("MsiceDrop", -75));
    EXPECT_EQ(poklop().animMsice->currentFrame(), 3);

    clearRecords();
    // When the tendril catches the gnome with the aphid already there, he is freed at once, with
    // the eating sound and with the tendril and drop area turned off. No arrow movie is played and
    // the tendril keeps playing.
    ASSERT_TRUE(until("Lapeny", 15)) << dump();
    EXPECT_EQ(poklop().animSkret->currentFrame(), 3) << "caught with the aphid already there: free at once";
    EXPECT_TRUE(heard(R"(playSound("Poklop/Msicazere", 0.4))")) << dump();
    EXPECT_FALSE(enabled("Slahoun"));
    EXPECT_FALSE(enabled("MsiceDrop"));
    EXPECT_EQ(calls("play"), std::vector<std::string>{}) << "the arrow stays put";
    auto* tendril = dynamic_cast<display::TimelineMovie*>(poklop().animSlahoun->getChildAt(0));
    ASSERT_TRUE(tendril);
    EXPECT_TRUE(tendril->isPlaying());
}

TEST_F(PoklopPlay, AnAphidWhoseSensorWentOffUnderTheFingerIsStillDroppedWhereItHangs) {
    toCaught();
    if (HasFatalFailure()) return;
    const host::geom::Point target = aimCentre("MsiceDrop", -60);
    const std::int32_t finger = pressFinger("Msice");
    moveFinger(finger, target);
    advance(0.6);
    // Msice is turned off while the finger still holds the aphid. The drop still lands at the drop
    // area and frees the gnome.
    Global::instance().disableSensor("Msice");
    liftFinger(finger, target);
    EXPECT_FALSE(poklop().liftedAphid());
    EXPECT_EQ(poklop().animMsice->currentFrame(), 3);
    EXPECT_EQ(poklop().animSkret->currentFrame(), 3);
}

TEST_F(PoklopPlay, AnEndedAphidTouchWithNothingLiftedEndsTheWholeTouchEvent) {
    visit("Intro");
    if (HasFatalFailure()) return;
    fadeEnd();
    advance(2.0);
    // Two fingers rest on the aphid and on a spot; both lift in one event, the aphid's handled
    // first (the list runs from its last touch): the spot's tap is never looked at.
    auto* touches = engine::core::Engine::current()->touchProcessor();
    const host::geom::Point spot = centreOf("C3"), aphid = centreOf("Msice");
    // Finger 101 rests on spot C3 for a frame before finger 102 comes down on the aphid.
    touches->enqueue(101, engine::events::TouchPhase::BEGAN, spot.x, spot.y);
    advance(1.0 / 60);
    // The aphid's finger comes down while nothing is lifted, so it lifts; put it back first.
    touches->enqueue(102, engine::events::TouchPhase::BEGAN, aphid.x, aphid.y);
    advance(1.0 / 60);
    ASSERT_TRUE(poklop().liftedAphid());
    // The lifted copy is removed by hand so that finger 102's ENDED finds nothing lifted.
    poklop().removeDraggingObject();
    clearRecords();
    // Both ENDED events go into one frame. C3 neither plays nor turns off.
    touches->enqueue(101, engine::events::TouchPhase::ENDED, spot.x, spot.y);
    touches->enqueue(102, engine::events::TouchPhase::ENDED, aphid.x, aphid.y);
    advance(1.0 / 60);
    EXPECT_EQ(calls("play"), std::vector<std::string>{}) << dump();
    EXPECT_TRUE(enabled("C3"));
}

// ---------------------------------------------------------------------------------------------
// Back from the snail
// ---------------------------------------------------------------------------------------------

TEST_F(PoklopPlay, BackFromSnekounTheGnomeWakesTheRobotAndClimbsDownTheLadder) {
    visit("Snekoun");
    if (HasFatalFailure()) return;
    EXPECT_EQ(calls("addAchievement"), std::vector<std::string>{});
    EXPECT_TRUE(heard(R"(playAtmoLoop("Poklop/PoklopPalmy", 1, 3))")) << dump();
    // Back from the snail there is no achievement, the Ufo sound is stopped, and the scene starts
    // at the return frames: gnome 5, rocket 3, tendril 2, aphid 3. The cockpit is hidden.
    EXPECT_TRUE(heard(R"(stop("Ufo", 1))")) << dump();
    EXPECT_EQ(poklop().animSkret->currentFrame(), 5);
    EXPECT_EQ(poklop().animRaketa->currentFrame(), 3);
    EXPECT_EQ(poklop().animSlahoun->currentFrame(), 2);
    EXPECT_EQ(poklop().animMsice->currentFrame(), 3);
    ASSERT_TRUE(poklop().animKokpit);
    EXPECT_FALSE(poklop().animKokpit->visible());
    // The return camera moves from y -2 and then glides with the duration argument 5, in that
    // order.
    const int focus = indexOf(line("focusTo", std::string("0, -2, ") + kZoom + ", false, false, false"));
    EXPECT_GE(focus, 0) << dump();
    EXPECT_GT(indexOf(line("weekFocusTo", std::string("0, 0.12, ") + kZoom + ", 5")), focus) << dump();
    // The same sensors in the same states as on a first visit.
    EXPECT_EQ(enabledSensors().size(), 15u);

    // At "URobota" the second gnome stands at the robot (frame 2), the first is cleared to frame
    // 1, and the robot's sensor comes on.
    ASSERT_TRUE(until("URobota")) << dump();
    EXPECT_EQ(poklop().animSkret2->currentFrame(), 2);
    EXPECT_EQ(poklop().animSkret->currentFrame(), 1);
    EXPECT_TRUE(enabled("Robot"));

    fadeEnd();
    clearRecords();
    // This time the robot tap wakes it without rekniNevim. Its sensor goes off and "Budicek" sets
    // the robot to frame 4.
    tap("Robot");
    EXPECT_FALSE(enabled("Robot"));
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{});
    ASSERT_TRUE(until("Budicek")) << dump();
    EXPECT_EQ(poklop().animRobot->currentFrame(), 4);
    ASSERT_TRUE(until("OdchodZebrik")) << dump();
    // The achievement is granted at the ladder exit, before the 2.3 s fade to "Sopouch".
    const int achievement = indexOf(R"(addAchievement("Poklop"))");
    EXPECT_GE(achievement, 0) << dump();
    EXPECT_GT(indexOf(R"(zatmeni(true, 2.3, "Sopouch", "Poklop", true))"), achievement) << dump();
    EXPECT_FALSE(heard("label(\"Ufo\", \"Poklop1\")")) << "the hatch stays shut";
    ASSERT_TRUE(untilScene("Sopouch")) << dump();
    EXPECT_TRUE(heard(R"(startScene("Sopouch", "Poklop"))")) << dump();
}

// ---------------------------------------------------------------------------------------------
// The departure and the space flight
// ---------------------------------------------------------------------------------------------

TEST_F(PoklopPlay, DepartureFliesThroughSpaceToThePlain) {
    visit("Budoar");
    if (HasFatalFailure()) return;
    scenes::Poklop& p = poklop();
    // Arriving from "Budoar" sets bOdlet and plays the outro instead of any atmo loop, with no
    // achievement. The rocket stands at frame 4 and the lift movie plays.
    EXPECT_TRUE(p.bOdlet);
    EXPECT_EQ(calls("playSound"), std::vector<std::string>{R"(playSound("Poklop/KelpmoorOutro", 1))"});
    EXPECT_EQ(calls("playAtmoLoop"), std::vector<std::string>{});
    EXPECT_EQ(calls("addAchievement"), std::vector<std::string>{});
    EXPECT_TRUE(heard(R"(play("Vytah"))")) << dump();
    EXPECT_EQ(p.animRaketa->currentFrame(), 4);
    EXPECT_EQ(p.animSlahoun->currentFrame(), 2);
    EXPECT_EQ(p.animMsice->currentFrame(), 3);
    EXPECT_TRUE(heard(line("focusTo", std::string("0, -1.99, ") + kZoom + ", false, false, false"))) << dump();
    EXPECT_EQ(calls("weekFocusTo"), std::vector<std::string>{});
    // The camera glide from -1.99 to 1.99 starts only at the end of the opening fade.
    fadeEnd();
    EXPECT_EQ(calls("weekFocusTo"), std::vector<std::string>{line("weekFocusTo", std::string("0, 1.99, ") + kZoom + ", 11")});

    // The robot's inner motor runs from "VytahPryc" until "Poklop2".
    ASSERT_TRUE(until("VytahPryc")) << dump();
    display::TimelineMovie* motor = dynamic_cast<display::TimelineMovie*>(p.animRobot->getChildAt(0));
    ASSERT_TRUE(motor);
    EXPECT_TRUE(motor->isPlaying());
    ASSERT_TRUE(until("Poklop2")) << dump();
    EXPECT_FALSE(motor->isPlaying());
    ASSERT_TRUE(until("URakety")) << dump();
    ASSERT_TRUE(until("DoKokpitu")) << dump();
    EXPECT_TRUE(heard(R"(play("Kokpit"))")) << dump();

    // Lift-off: the asteroid's layer goes with everything in it.
    ASSERT_TRUE(until("Odlet")) << dump();
    // The lift-off fade goes to no scene, only to the "Odlet" step.
    EXPECT_EQ(calls("zatmeni").back(), R"(zatmeni(true, 1.4, null, "Odlet", false))");
    // The Refs keep the old layer and gnome alive to show that the fade's end removed them from
    // their parents.
    lang::Ref<display::TimelineSprite> asteroid = p._layerScene;
    lang::Ref<display::TimelineMovie> gnome = p.animSkret;
    ASSERT_TRUE(until("onZatmeni")) << dump();
    // The asteroid layer is replaced by the flight's layer, parented to the scene, at frame 1. The
    // scale is 0 and zoom is off.
    EXPECT_NE(p._layerScene, asteroid);
    EXPECT_FALSE(asteroid->parent());
    EXPECT_FALSE(gnome->parent()) << "disposed with its layer";
    ASSERT_TRUE(p._layerSceneVesmir);
    EXPECT_EQ(p._layerSceneVesmir->currentFrame(), 1);
    EXPECT_EQ(p._layerScene->parent(), &p);
    EXPECT_EQ(p.scalePercent, 0);
    EXPECT_FALSE(p.zoomEnabled());
    // The flight runs the stars across the whole window: the bars are hidden, and the flight's
    // layer went on top of everything the asteroid had, the bars and corners included.
    EXPECT_FALSE(scenes::Scene::_layerBoky->visible());
    // The flight layer is the top child of the scene.
    EXPECT_EQ(p.getChildIndex(p._layerScene.get()), p.numChildren() - 1);
    // Every sensor was registered inside the disposed layer, so none are left, and each movie
    // field was cleared.
    EXPECT_EQ(core::Global::mSensors.size(), 0u) << "the sensors went with the layer";
    for (auto* field : {&p.animSkret, &p.animSkret2, &p.animRaketa, &p.animRobot, &p.animPoklop, &p.animSlahoun,
                        &p.animMsice, &p.animKokpit, &p.animSipka, &p.animSipkaMsice}) {
        EXPECT_FALSE(*field) << "a field still points into the disposed layer";
    }
    // The fade after that names "Choros". Its end leaves the flight layer at frame 1.
    EXPECT_EQ(calls("zatmeni").back(), R"(zatmeni(false, 0.4, null, "Choros", false))");
    ASSERT_TRUE(until("onZatmeni")) << dump();  // "Choros": nothing
    EXPECT_EQ(p._layerSceneVesmir->currentFrame(), 1);

    // Labels meant for the asteroid's movies find nothing to touch now.
    clearRecords();
    // Fed straight to onAnimLabel, these labels find the movie fields null and record no play,
    // stop, gotoAndStop or nextFrame.
    for (const char* label : {"Cink", "Budicek", "Usnul", "Poklop1", "Poklop0", "Poklop2", "RaketaDole", "Vyliza",
                              "Slahoun", "Lapeny", "Pusteny", "URobota", "VytahPryc", "DoKokpitu", "URakety",
                              "TestSipka", "TestSipkaMsice", "TestPomoc"}) {
        p.onAnimLabel(nullptr, label);
    }
    EXPECT_EQ(calls("play").size() + calls("stop").size() + calls("gotoAndStop").size() + calls("nextFrame").size(),
              0u)
        << dump();

    // "ZChorose" moves the flight to frame 2 and recentres the camera. It sets the stars racing at
    // (defaultSpeed + 2.5e-07) * -250 with no rotation, and turns their layer a quarter turn in
    // radians.
    ASSERT_TRUE(until("ZChorose")) << dump();
    ASSERT_TRUE(until("onZatmeni")) << dump();
    EXPECT_EQ(p._layerSceneVesmir->currentFrame(), 2);
    EXPECT_TRUE(heard("focusTo(0, 0, 0.2, false, false, false)")) << dump();
    EXPECT_EQ(calls("zatmeni").back(), R"(zatmeni(false, 2.4, null, "Let", false))");
    const double racing = (display::Hvezdy::defaultSpeed() + 2.5e-07) * -250;
    EXPECT_DOUBLE_EQ(display::Hvezdy::speed, racing);
    EXPECT_EQ(display::Hvezdy::rotSpeed, 0);
    ASSERT_TRUE(p._layerHvezdy);
    EXPECT_DOUBLE_EQ(p._layerHvezdy->rotation(), 1.5707963267949);

    ASSERT_TRUE(until("HvezdyLet")) << dump();
    EXPECT_EQ(p._layerHvezdy->scaleX(), 1.0);
    // The star layer sits at index 0 of the scene's parent, behind the scene.
    EXPECT_EQ(p.parent()->getChildIndex(p._layerHvezdy.get()), 0);
    ASSERT_TRUE(until("Zastaveni")) << dump();
    auto* juggler = engine::core::Engine::currentJuggler();
    // "Zastaveni" starts a tween on the stars' class target. After half a second the speed has
    // dropped but is still above 90 % of racing.
    EXPECT_TRUE(juggler->containsTweens(display::Hvezdy::classTarget()));
    advance(0.5);
    EXPECT_LT(std::abs(display::Hvezdy::speed), std::abs(racing)) << "the stars slow down";
    EXPECT_GT(std::abs(display::Hvezdy::speed), 0.9 * std::abs(racing)) << "over 12 s";

    // The fall: the slow stars hold their speed.
    ASSERT_TRUE(until("Pad")) << dump();
    ASSERT_TRUE(until("onZatmeni")) << dump();
    EXPECT_EQ(p._layerSceneVesmir->currentFrame(), 3);
    EXPECT_EQ(calls("zatmeni").back(), R"(zatmeni(false, 0.8, null, "Planetka", false))");
    // The fall ends the tween and sets the slow speed (defaultSpeed + 5e-07) * -10. Zoom comes
    // back only at the end of the "Planetka" fade.
    EXPECT_FALSE(juggler->containsTweens(display::Hvezdy::classTarget()));
    EXPECT_DOUBLE_EQ(display::Hvezdy::speed, (display::Hvezdy::defaultSpeed() + 5e-07) * -10);
    EXPECT_FALSE(p.zoomEnabled());
    ASSERT_TRUE(until("onZatmeni")) << dump();
    EXPECT_TRUE(p.zoomEnabled()) << "the small planet may be looked at";

    ASSERT_TRUE(until("Planina")) << dump();
    // "Planina" fades for 2.3 s to the meadow with "Poklop" as the origin.
    EXPECT_EQ(calls("zatmeni").back(), R"(zatmeni(true, 2.3, "Planina", "Poklop", true))");
    ASSERT_TRUE(untilScene("Planina")) << dump();
    EXPECT_TRUE(heard(R"(startScene("Planina", "Poklop"))")) << dump();
}

TEST_F(PoklopPlay, LeavingDuringTheStarSlowDownTakesItsTweenAlong) {
    visit("Budoar");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(until("Odlet")) << dump();
    ASSERT_TRUE(until("Zastaveni")) << dump();
    auto* juggler = engine::core::Engine::currentJuggler();
    ASSERT_TRUE(juggler->containsTweens(display::Hvezdy::classTarget()));
    // The Ref keeps the old scene alive for the checks after it is unloaded.
    lang::Ref<scenes::Poklop> gone(scene<scenes::Poklop>());
    // Unloading during the slow-down removes the class tween from the juggler and clears both the
    // asteroid layer and the flight layer.
    Global::instance().unloadScene();
    EXPECT_FALSE(juggler->containsTweens(display::Hvezdy::classTarget()));
    EXPECT_FALSE(gone->_layerScene);
    EXPECT_FALSE(gone->_layerSceneVesmir);
}

}  // namespace
