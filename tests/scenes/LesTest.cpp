// The forest played on the synthetic level set: both arrivals with their paths to the burrow and
// to the lighthouse, the drags of the bells, the pipe and the tobacco (hits, misses, a second
// finger), the mushrooms' reach, the dog's panting timer and a scene left while it is pending.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/Global.h"
#include "core/ShellProbe.h"
#include "display/Hvezdy.h"
#include "display/ISensor.h"
#include "scenes/Les.h"
#include "support/Playthrough.h"

namespace {

using core::Global;

// The zoom that every expected focusTo and weekFocusTo record in these tests carries. The records
// are compared as text, so this must print with the same digits as the scene's own value.
constexpr double kZoom = 0.25490196078427585;

// Builds an expected record with the probe's own formatter, so numbers and booleans print just as
// the recorded calls do. For example, line("weekFocusTo", {0, y, kZoom, 2}) gives the string that
// heard() looks for.
std::string line(const char* call, std::vector<lang::Value> args) { return core::ShellProbe::format(call, args); }

class LesPlay : public km2test::Playthrough {
protected:
    // Dereferences without a check, so it may only be called once the forest scene is current. The
    // tests assert scene<scenes::Les>() before relying on it.
    scenes::Les& les() { return *scene<scenes::Les>(); }

    // Boots the forest from the given arrival and ends its opening fade, so a test starts with the
    // scene already running. An ASSERT here only returns from this helper, so each caller checks
    // HasFatalFailure() right after.
    void start(const std::string& arrival) {
        boot("Les", arrival);
        ASSERT_TRUE(scene<scenes::Les>());
        fadeEnd();
    }

    // A drag from `from` whose lifted item points at the centre of `to` when the finger lifts:
    // long enough for the lift to end, lifted below the target by the item's raise.
    void dragOnto(const std::string& from, const std::string& to) {
        // The finger lifts 50 units (scaled by DPI) below the target's centre, so that the raised
        // item points at the centre. With a DPI scale of 2, the finger ends 100 units below.
        host::geom::Point at = centreOf(to);
        at.y += 50 * Global::scaleByDPI();
        dragTo(from, at, 40);
    }
    // The same with the item pointing at a point of the main layer.
    void dragOntoPoint(const std::string& from, double x, double y) {
        // The point is given in the coordinates of the main layer "BG", the same coordinates the
        // mushrooms' x() and y() use further down.
        host::geom::Point at = stagePoint("BG", x, y);
        at.y += 50 * Global::scaleByDPI();
        dragTo(from, at, 40);
    }

    // The first bell on the branch, the magpie's round up to the fallen pipe.
    void pipeOnTheGround() {
        // This is the same chain the first test walks step by step: magpie, bell, nest, and the
        // pipe falling to the ground.
        dragOnto("Rolnicka1", "Vetev");
        ASSERT_TRUE(until("FajfkaDole")) << dump();
        ASSERT_TRUE(enabled("Fajfka"));
    }

    // Children of the scene besides its main layer and the side bars: an item's drag container.
    int strayContainers() {
        // Counts children of the scene that are Sprites but not Images, leaving out the main layer
        // and the side bars. A count above zero after a drop means an item's drag container was
        // left on the scene.
        int n = 0;
        for (int i = 0; i < les().numChildren(); ++i) {
            engine::display::DisplayObject* child = les().getChildAt(i);
            if (child != les()._layerScene.get() && child != scenes::Scene::_layerBoky.get() &&
                dynamic_cast<engine::display::Sprite*>(child) && !dynamic_cast<engine::display::Image*>(child)) {
                ++n;
            }
        }
        return n;
    }
};

TEST_F(LesPlay, FromTheMeadowABellThePipeAndIntoTheBurrow) {
    boot("Les", "Planina");
    ASSERT_TRUE(scene<scenes::Les>());
    // The enabled sensors are listed in the order the scene enables them, since the whole vector
    // is compared.
    EXPECT_EQ(enabledSensors(), (std::vector<std::string>{"Vetev", "Hnizdo", "Lampion", "Muzik", "Rolnicka2",
                                                          "Rolnicka1"}));
    // The branch has no cursor of its own, so it gives nothing away as a target.
    EXPECT_TRUE(Global::instance().getSensor("Vetev")->sensorCursor().isNull());
    // The background sensor's object must be the bottom child of the main layer, with everything
    // else drawn over it.
    EXPECT_EQ(les()._layerScene->getChildAt(0), &Global::instance().getSensor("BG")->sensorObject());
    EXPECT_TRUE(heard(R"(playAtmoLoop("Les/LesLoop", 1, 3))")) << dump();
    EXPECT_EQ(calls("addAchievement"), std::vector<std::string>{R"(addAchievement("Les"))"});
    EXPECT_TRUE(heard("zatmeni(false, 0.6, null, null, false)")) << dump();
    EXPECT_TRUE(heard(line("focusTo", {0, -1.993122055884207, kZoom, false, false, false}))) << dump();
    EXPECT_TRUE(heard(line("weekFocusTo", {0, -0.10810040262215391, kZoom, 2}))) << dump();
    EXPECT_EQ(display::Hvezdy::rotSpeed, 0);
    EXPECT_EQ(display::Hvezdy::speed, (display::Hvezdy::defaultSpeed() + 5e-7) * -10);
    // The scene keeps 35 mushroom movies, and every slot must be filled, because the reach tests
    // below index slots 0, 12 and 34.
    EXPECT_EQ(les().hubky.size(), 35u);
    for (const auto& h : les().hubky) EXPECT_TRUE(h);

    fadeEnd();
    // After the fade, the goblin and the dog both stand at frame 2 until the dog's label PsikDStop
    // moves it on to 3.
    EXPECT_EQ(les().animSkret->currentFrame(), 2);
    EXPECT_EQ(les().animPesD->currentFrame(), 2);
    EXPECT_TRUE(heard(R"(play("Brouci"))")) << dump();
    ASSERT_TRUE(until("PsikDStop")) << dump();
    EXPECT_EQ(les().animPesD->currentFrame(), 3);
    EXPECT_TRUE(enabled("Pes"));

    // A bell onto the branch: the magpie comes for it.
    clearRecords();
    // A hit on the branch puts the bell back on the main layer at its home point rol1X/rol1Y,
    // unscaled, and at frame 2. It is marked as the one on the branch, and both the lift and the
    // drop sound play.
    dragOnto("Rolnicka1", "Vetev");
    EXPECT_EQ(les().animRol1->currentFrame(), 2);
    EXPECT_EQ(les().animRolNaVetvi.get(), les().animRol1.get());
    EXPECT_FALSE(enabled("Rolnicka1"));
    EXPECT_EQ(les().animRol1->parent(), les()._layerScene.get());
    EXPECT_EQ(les().animRol1->x(), les().rol1X);
    EXPECT_EQ(les().animRol1->y(), les().rol1Y);
    EXPECT_EQ(les().animRol1->scaleX(), 1);
    EXPECT_TRUE(heard(R"(nextFrame("RolnickaVetev", 1))")) << dump();
    EXPECT_TRUE(heard(R"(play("Straka"))")) << dump();
    EXPECT_EQ(calls("playSound"), (std::vector<std::string>{R"(playSound("Les/RolnickaVzani", 1))",
                                                            R"(playSound("Les/Rolnicka1bE10", 1))"}));
    EXPECT_EQ(strayContainers(), 0) << "the emptied drag container is gone";
    EXPECT_TRUE(les().zoomEnabled());

    // When the magpie takes the bell, the branch mark is cleared. The bell plays on and is enabled
    // again only at RolnickaNarostla.
    ASSERT_TRUE(until("StrakaRolnicka")) << dump();
    EXPECT_TRUE(heard(R"(gotoAndStop("RolnickaVetev", 1))")) << dump();
    EXPECT_FALSE(les().animRolNaVetvi);
    EXPECT_TRUE(les().animRol1->isPlaying());
    ASSERT_TRUE(until("RolnickaNarostla")) << dump();
    EXPECT_TRUE(enabled("Rolnicka1"));

    ASSERT_TRUE(until("SypeHnizdo")) << dump();
    EXPECT_TRUE(heard(R"(play("HnizdoRol"))")) << dump();
    EXPECT_TRUE(heard(R"(play("HnizdoFaja"))")) << dump();
    // The pipe lies still on the ground once FajfkaDole is reached, and only then can it be
    // dragged.
    ASSERT_TRUE(until("FajfkaDole")) << dump();
    EXPECT_TRUE(enabled("Fajfka"));
    EXPECT_FALSE(les().animFaja->isPlaying());

    // The pipe onto the musician opens the burrow.
    clearRecords();
    // A delivered pipe is hidden but still goes back onto the main layer, so no drag container is
    // left holding it. The musician turns to frame 2, and the burrow opens.
    dragOnto("Fajfka", "Muzik");
    EXPECT_EQ(les().animMuzik->currentFrame(), 2);
    EXPECT_FALSE(enabled("Muzik"));
    EXPECT_FALSE(enabled("Fajfka"));
    EXPECT_TRUE(enabled("Nora"));
    EXPECT_FALSE(les().animFaja->visible());
    EXPECT_EQ(les().animFaja->parent(), les()._layerScene.get());
    EXPECT_TRUE(heard(line("weekFocusTo", {0, -1.3895685183568818, kZoom, 0.5}))) << dump();
    EXPECT_EQ(calls("playSound"), std::vector<std::string>{}) << "a delivered pipe makes no fall sound";
    EXPECT_EQ(strayContainers(), 0);

    // The musician asks for a tap once he has the pipe.
    ASSERT_TRUE(until("ReklTabak")) << dump();
    EXPECT_TRUE(enabled("Muzik"));
    clearRecords();
    tap("Muzik");
    EXPECT_EQ(les().animMuzik->currentFrame(), 7);
    EXPECT_FALSE(enabled("Muzik"));
    EXPECT_TRUE(heard(line("weekFocusTo", {0, -1.3895685183568818, kZoom, 1}))) << dump();

    clearRecords();
    // The burrow tap sends the dog in: frame 4, with the dog and the burrow both disabled. Then
    // comes a focus, root, entry and a fade whose last argument is true, unlike the fade of the
    // ending.
    tap("Nora");
    EXPECT_EQ(les().animPesD->currentFrame(), 4);
    EXPECT_FALSE(enabled("Pes"));
    EXPECT_FALSE(enabled("Nora"));
    EXPECT_TRUE(heard(line("focusTo", {0, -1.3895685183568818, kZoom, true, true, false}))) << dump();
    ASSERT_TRUE(until("PsikDKoren")) << dump();
    EXPECT_EQ(les().animPesD->currentFrame(), 1);
    EXPECT_EQ(les().animPesNora->currentFrame(), 2);
    ASSERT_TRUE(until("KorenVchazi")) << dump();
    EXPECT_EQ(calls("zatmeni").back(), R"(zatmeni(true, 1.3, "Nora", "Les", true))");
    ASSERT_TRUE(untilScene("Nora")) << dump();
    EXPECT_TRUE(heard(R"(startScene("Nora", "Les"))")) << dump();
}

TEST_F(LesPlay, BackFromTheBurrowTobaccoLanternFireflyAndOnToTheLighthouse) {
    // Coming back from the burrow, the goblin (frame 3) and the musician (frame 6) are already
    // further on before the fade ends.
    boot("Les", "Nora");
    ASSERT_TRUE(scene<scenes::Les>());
    EXPECT_EQ(les().animSkret->currentFrame(), 3);
    EXPECT_EQ(les().animMuzik->currentFrame(), 6);
    fadeEnd();
    EXPECT_EQ(les().animPesNora->currentFrame(), 3);
    EXPECT_FALSE(heard(R"(play("Brouci"))")) << "the beetles only greet other arrivals";
    ASSERT_TRUE(until("PsikUVenku")) << dump();
    EXPECT_EQ(les().animPesNora->currentFrame(), 1);
    EXPECT_EQ(les().animPesD->currentFrame(), 5);

    ASSERT_TRUE(until("PustilTabak")) << dump();
    EXPECT_TRUE(heard(R"(gotoAndPlay("TabakZem", 3))")) << dump();
    EXPECT_TRUE(enabled("Tabak"));
    advance(0.5);  // the tobacco has fallen

    clearRecords();
    // The tobacco reaching the musician clears bLampLoop. That flag is what the lantern checks at
    // its loop point below.
    dragOnto("Tabak", "Muzik");
    EXPECT_FALSE(les().animTabakZem->visible());
    EXPECT_EQ(les().animMuzik->currentFrame(), 3);
    EXPECT_FALSE(enabled("Tabak"));
    EXPECT_FALSE(enabled("Muzik"));
    EXPECT_FALSE(les().bLampLoop);
    EXPECT_EQ(calls("playSound"), std::vector<std::string>{});
    EXPECT_EQ(strayContainers(), 0);

    // The lantern's loop ends: it opens and lets the firefly out.
    ASSERT_TRUE(until("LampLoop", 2)) << dump();
    ASSERT_TRUE(until("Rozevre", 1)) << "no restart at the loop point any more\n" << dump();
    EXPECT_FALSE(enabled("Lampion"));
    ASSERT_TRUE(until("Otevreny", 3)) << dump();
    EXPECT_TRUE(Global::instance().getSensor("Svetlucha"));
    EXPECT_TRUE(enabled("Svetlucha"));

    clearRecords();
    tap("Svetlucha");
    // The tap sets bOdlet. KouriLoop then lets the musician move on to frame 5 instead of
    // repeating, as the next test shows.
    EXPECT_TRUE(les().bOdlet);
    EXPECT_EQ(calls("playSound"), std::vector<std::string>{R"(playSound("Les/SvetluskaOdlet", 1))"});

    ASSERT_TRUE(until("KouriLoop")) << dump();
    EXPECT_EQ(les().animMuzik->currentFrame(), 5);
    ASSERT_TRUE(until("Odchod")) << dump();
    EXPECT_EQ(les().animPesD->currentFrame(), 7);
    EXPECT_EQ(les().animSkret->currentFrame(), 4);
    EXPECT_TRUE(heard(line("focusTo", {0, -0.10810040262215391, kZoom, true, true, false}))) << dump();
    ASSERT_TRUE(until("SkretOdchazi")) << dump();
    EXPECT_EQ(calls("zatmeni").back(), R"(zatmeni(true, 0.8, "Majak", "Les", true))");
}

TEST_F(LesPlay, TheSmokingLoopRepeatsUntilTheFireflyHasFlown) {
    // Without the firefly's flight, bOdlet stays unset, and each KouriLoop label keeps the
    // musician at frame 3.
    start("Nora");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(until("PustilTabak")) << dump();
    advance(0.5);
    dragOnto("Tabak", "Muzik");
    ASSERT_TRUE(until("KouriLoop")) << dump();
    EXPECT_EQ(les().animMuzik->currentFrame(), 3) << "the musician smokes on";
    ASSERT_TRUE(until("KouriLoop")) << dump();
    EXPECT_EQ(les().animMuzik->currentFrame(), 3);
}

TEST_F(LesPlay, BellDropsOnTheBranchTheNestOrElsewhere) {
    start("Planina");
    if (HasFatalFailure()) return;

    // Nowhere in particular: back on the musician with the drop sound only.
    clearRecords();
    // The point (300, 300) lies on no target sensor. The bell returns home at frame 1 and stays
    // enabled, and the magpie is not started (no play calls).
    dragOntoPoint("Rolnicka2", 300, 300);
    EXPECT_EQ(les().animRol2->currentFrame(), 1);
    EXPECT_EQ(les().animRol2->x(), les().rol2X);
    EXPECT_EQ(les().animRol2->y(), les().rol2Y);
    EXPECT_EQ(les().animRol2->scaleX(), 1);
    EXPECT_EQ(les().animRol2->parent(), les()._layerScene.get());
    EXPECT_TRUE(enabled("Rolnicka2"));
    EXPECT_FALSE(les().animRolNaVetvi);
    EXPECT_EQ(calls("playSound"), (std::vector<std::string>{R"(playSound("Les/RolnickaVzani", 1))",
                                                            R"(playSound("Les/Rolnicka1bE10", 1))"}));
    EXPECT_EQ(calls("play"), std::vector<std::string>{});
    EXPECT_EQ(strayContainers(), 0);

    // The nest counts as the branch.
    dragOnto("Rolnicka2", "Hnizdo");
    EXPECT_EQ(les().animRolNaVetvi.get(), les().animRol2.get());
    EXPECT_FALSE(enabled("Rolnicka2"));

    // While one lies there, the other comes back with only its drop sound.
    clearRecords();
    // Only one bell can be on the branch. While the second bell lies there, the first returns home
    // at frame 1 with no nextFrame on RolnickaVetev.
    dragOnto("Rolnicka1", "Vetev");
    EXPECT_EQ(les().animRol1->currentFrame(), 1);
    EXPECT_TRUE(enabled("Rolnicka1"));
    EXPECT_EQ(les().animRolNaVetvi.get(), les().animRol2.get());
    EXPECT_EQ(calls("nextFrame"), std::vector<std::string>{});
    EXPECT_EQ(calls("playSound"), (std::vector<std::string>{R"(playSound("Les/RolnickaVzani", 1))",
                                                            R"(playSound("Les/Rolnicka1bE10", 1))"}));
    EXPECT_EQ(strayContainers(), 0);
}

TEST_F(LesPlay, ASecondFingerDropsNothingAndNeverTakesTheDraggedBell) {
    start("Planina");
    if (HasFatalFailure()) return;
    pipeOnTheGround();
    if (HasFatalFailure()) return;

    // Finger one carries the second bell.
    const host::geom::Point bell = centreOf("Rolnicka2");
    // Pressing lifts the bell out of the main layer into a drag container. The ten moves (10 units
    // right and 10 up each) carry it clear of its home spot.
    const std::int32_t carrier = pressFingerAt(bell);
    ASSERT_TRUE(les().animRol2->parent() != les()._layerScene.get());
    for (int i = 1; i <= 10; ++i) moveFinger(carrier, host::geom::Point(bell.x + 10 * i, bell.y - 10 * i));

    // A second finger on the pipe's spot: no pipe drop with the bell, no second lift.
    clearRecords();
    // A point inside the pipe's own coordinates, so the second finger presses and lifts right on
    // the pipe.
    const host::geom::Point pipe = stagePoint("Fajfka", 100, 100);
    const std::int32_t second = pressFingerAt(pipe);
    liftFinger(second, pipe);
    // The bell's parent is the drag container, and that container's parent is the scene, so the
    // bell is still being carried.
    EXPECT_EQ(les().animRol2->parent()->parent(), &les()) << "the bell is still lifted";
    EXPECT_EQ(les().animFaja->parent(), les()._layerScene.get());
    EXPECT_TRUE(les().animFaja->visible());
    EXPECT_EQ(calls("playSound"), std::vector<std::string>{}) << dump();

    // The first finger's drop still works: the branch is free again by now.
    ASSERT_FALSE(les().animRolNaVetvi);
    host::geom::Point onto = centreOf("Vetev");
    onto.y += 50 * Global::scaleByDPI();
    moveFinger(carrier, onto);
    // Gives the lift time to end before the finger comes up, as dragOnto's long drag does.
    advance(0.5);
    liftFinger(carrier, onto);
    EXPECT_EQ(les().animRol2->parent(), les()._layerScene.get());
    EXPECT_EQ(les().animRol2->currentFrame(), 2);
    EXPECT_EQ(les().animRolNaVetvi.get(), les().animRol2.get());
    EXPECT_EQ(strayContainers(), 0);
    EXPECT_EQ(calls("playSound").back(), R"(playSound("Les/Rolnicka1bE10", 1))");
}

// The second finger presses and lifts on the other bell while the first bell is still held.
TEST_F(LesPlay, ASecondFingerEndingOnTheOtherBellDropsNothing) {
    start("Planina");
    if (HasFatalFailure()) return;
    const host::geom::Point bell1 = centreOf("Rolnicka1");
    const std::int32_t carrier = pressFingerAt(bell1);
    moveFinger(carrier, host::geom::Point(bell1.x, bell1.y - 100));
    const host::geom::Point bell2 = centreOf("Rolnicka2");
    const std::int32_t second = pressFingerAt(bell2);
    liftFinger(second, bell2);
    EXPECT_NE(les().animRol1->parent(), les()._layerScene.get()) << "the first bell is still lifted";
    EXPECT_EQ(les().animRol2->parent(), les()._layerScene.get()) << "the second finger lifted nothing";
    // The first bell's drop point is off any target, so it returns home at frame 1.
    liftFinger(carrier, host::geom::Point(bell1.x, bell1.y - 100));
    EXPECT_EQ(les().animRol1->parent(), les()._layerScene.get());
    EXPECT_EQ(les().animRol1->currentFrame(), 1);
    EXPECT_EQ(strayContainers(), 0);
}

TEST_F(LesPlay, PipeMissAndPipeOntoABell) {
    start("Planina");
    if (HasFatalFailure()) return;
    pipeOnTheGround();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(enabled("Rolnicka2"));

    clearRecords();
    // The point (1500, 300) misses the musician. The pipe returns to fajaX/fajaY, unscaled and
    // visible, with its fall sound, and the burrow stays shut.
    dragOntoPoint("Fajfka", 1500, 300);
    EXPECT_EQ(les().animFaja->x(), les().fajaX);
    EXPECT_EQ(les().animFaja->y(), les().fajaY);
    EXPECT_EQ(les().animFaja->scaleX(), 1);
    EXPECT_TRUE(les().animFaja->visible());
    EXPECT_EQ(les().animFaja->parent(), les()._layerScene.get());
    EXPECT_TRUE(enabled("Fajfka"));
    EXPECT_FALSE(enabled("Nora"));
    EXPECT_EQ(calls("playSound"), std::vector<std::string>{R"(playSound("Les/DymkaSpadnuti1E5", 1))"});
    EXPECT_EQ(strayContainers(), 0);

    // A bell hangs on the musician: a drop over it reaches him.
    dragOnto("Fajfka", "Rolnicka2");
    EXPECT_EQ(les().animMuzik->currentFrame(), 2);
    EXPECT_TRUE(enabled("Nora"));
    EXPECT_FALSE(les().animFaja->visible());
}

TEST_F(LesPlay, TobaccoMissFallsBack) {
    start("Nora");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(until("PustilTabak")) << dump();
    advance(0.5);
    clearRecords();
    // A missed tobacco drop returns to tabakX/tabakY with its fall sound. The musician stays at
    // frame 6, and bLampLoop stays set.
    dragOntoPoint("Tabak", 1400, 400);
    EXPECT_EQ(les().animTabakZem->x(), les().tabakX);
    EXPECT_EQ(les().animTabakZem->y(), les().tabakY);
    EXPECT_TRUE(les().animTabakZem->visible());
    EXPECT_EQ(les().animMuzik->currentFrame(), 6);
    EXPECT_TRUE(les().bLampLoop);
    EXPECT_TRUE(enabled("Tabak"));
    EXPECT_EQ(calls("playSound"), std::vector<std::string>{R"(playSound("Les/Spadnuti4E8", 1))"});
    EXPECT_EQ(strayContainers(), 0);
}

TEST_F(LesPlay, MushroomsJumpOnlyWithinTheirReach) {
    start("Planina");
    if (HasFatalFailure()) return;
    scenes::Les& scene = les();
    display::TimelineMovie* h = scene.hubky[12].get();  // group 2, the fourth
    ASSERT_TRUE(h);
    const double hx = h->x(), hy = h->y();
    struct Case {
        double dx, dy;
        bool jumps;
    };
    // The reach is strictly under 40 to either side, and from just under 100 above to just under
    // 200 below the mushroom. So dx 39.5 jumps but 40 does not, dy -99.5 jumps but -100 does not,
    // and dy 199.5 jumps but 200 does not.
    const Case cases[] = {
        {0, 0, true},      {-39.5, 0, true}, {39.5, 0, true},    {-40, 0, false},
        {40, 0, false},    {0, -99.5, true}, {0, -100, false},   {0, 199.5, true},
        {0, 200, false},   {39.5, 199.5, true}, {-40, -100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset (" << c.dx << ", " << c.dy << ")");
        // Each case first stops the jump movie at frame 1, so isPlaying() reflects only this call
        // of vyplasHouby.
        auto* jump = dynamic_cast<display::TimelineMovie*>(h->getChildAt(0));
        ASSERT_TRUE(jump);
        jump->gotoAndStop(1);
        // Takes main-layer coordinates, the same ones as the mushroom's x() and y().
        scene.vyplasHouby(hx + c.dx, hy + c.dy);
        EXPECT_EQ(jump->isPlaying(), c.jumps);
    }
}

TEST_F(LesPlay, MushroomsJumpAtTheStartAndAtTheEndOfEveryTouch) {
    start("Planina");
    if (HasFatalFailure()) return;
    display::TimelineMovie* h = les().hubky[0].get();
    display::TimelineMovie* far = les().hubky[34].get();
    auto* jump = dynamic_cast<display::TimelineMovie*>(h->getChildAt(0));
    auto* farJump = dynamic_cast<display::TimelineMovie*>(far->getChildAt(0));
    ASSERT_TRUE(jump && farJump);
    // Both points lie 20 below a mushroom's origin, well inside its reach.
    const host::geom::Point near = stagePoint("BG", h->x(), h->y() + 20);
    const host::geom::Point away = stagePoint("BG", far->x(), far->y() + 20);

    // Counts a jump that has already stopped past frame 1, not only one still playing.
    auto jumped = [](display::TimelineMovie* m) { return m->isPlaying() || m->currentFrame() > 1; };

    // Begins by the first mushroom, ends by the last: both jump.
    const std::int32_t finger = pressFingerAt(near);
    EXPECT_TRUE(jumped(jump));
    EXPECT_FALSE(jumped(farJump));
    // Five moves step evenly from the first mushroom to the last. Moves alone scare nothing; only
    // the press and the lift do.
    for (int i = 1; i <= 5; ++i) {
        moveFinger(finger, host::geom::Point(near.x + (away.x - near.x) * i / 5, near.y + (away.y - near.y) * i / 5));
    }
    EXPECT_FALSE(jumped(farJump)) << "moves scare nothing";
    liftFinger(finger, away);
    EXPECT_TRUE(jumped(farJump)) << "the end of a camera drag scares too";

    // A tap by the burrow: exactly the mushrooms within reach of it jump.
    const double x = 621, y = 1051;
    std::vector<bool> expected;
    for (const auto& m : les().hubky) {
        // This is the same reach as above, written around the centre 50 below the mushroom. A
        // mushroom at (621, 1001) gives |0| < 40 and |1051 - 1001 - 50| = 0 < 150, so it jumps.
        expected.push_back(std::fabs(x - m->x()) < 40 && std::fabs(y - m->y() - 50) < 150);
        // Every jump is reset first, so the press of the camera drag above cannot show up here.
        dynamic_cast<display::TimelineMovie*>(m->getChildAt(0))->gotoAndStop(1);
    }
    ASSERT_GT(std::count(expected.begin(), expected.end(), true), 0) << "the level puts a mushroom by the burrow";
    const host::geom::Point burrow = stagePoint("BG", x, y);
    const std::int32_t tapFinger = pressFingerAt(burrow);
    liftFinger(tapFinger, burrow);
    for (std::size_t i = 0; i < les().hubky.size(); ++i) {
        EXPECT_EQ(jumped(dynamic_cast<display::TimelineMovie*>(les().hubky[i]->getChildAt(0))), expected[i])
            << "mushroom " << i;
    }
}

TEST_F(LesPlay, TheDogPantsOncePerCoolDownAndGoesInWhenTheBurrowIsOpen) {
    start("Planina");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(until("PsikDStop")) << dump();
    ASSERT_TRUE(enabled("Pes"));

    clearRecords();
    // The second tap falls inside the cool-down (bStek set, one timer pending), so only one
    // panting sound plays.
    tap("Pes");
    tap("Pes");
    EXPECT_EQ(calls("playSound"), std::vector<std::string>{R"(playSound("Les/PesDycha", 1))"});
    EXPECT_TRUE(les().bStek);
    EXPECT_EQ(les().pendingTimers(), 1u);
    // An advance of 1.6 s is past the longest cool-down of 1.5 s, so the timer has fired whatever
    // delay it drew.
    advance(1.6);
    EXPECT_FALSE(les().bStek) << "the cool-down is over after 0.5 to 1.5 s";
    EXPECT_EQ(les().pendingTimers(), 0u);
    tap("Pes");
    EXPECT_EQ(calls("playSound").size(), 2u);
    EXPECT_EQ(les().animPesD->currentFrame(), 3);

    // With the burrow open, the dog tap is the walk in.
    Global::instance().enableSensor("Nora");
    clearRecords();
    // This clears the cool-down the earlier tap started, so the next tap is not swallowed by it.
    advance(1.6);
    tap("Pes");
    EXPECT_EQ(les().animPesD->currentFrame(), 4);
    EXPECT_FALSE(enabled("Pes"));
    EXPECT_FALSE(enabled("Nora"));
    EXPECT_EQ(calls("playSound"), std::vector<std::string>{});
}

TEST_F(LesPlay, ThePantingTimerNeverReachesTheSceneAfterItHasGone) {
    start("Planina");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(until("PsikDStop")) << dump();
    tap("Pes");
    ASSERT_EQ(les().pendingTimers(), 1u);
    // The reference keeps the old scene alive after the switch, so its fields can still be read.
    lang::Ref<scenes::Les> gone(scene<scenes::Les>());
    Global::instance().loadScene("Nora");
    // Leaving the scene drops its pending timers at once.
    EXPECT_EQ(gone->pendingTimers(), 0u);
    clearRecords();
    advance(2.0);
    // bStek stays set because the timer's Stek0 never reaches the old scene.
    EXPECT_TRUE(gone->bStek) << "no Stek0 reached the old scene";
}

TEST_F(LesPlay, TapsOnTheLanternTheMusicianAndTheNest) {
    start("Planina");
    if (HasFatalFailure()) return;
    clearRecords();
    tap("Lampion");
    // The lantern answers a tap only with rekniNevim(2).
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{"rekniNevim(2)"}) << dump();

    tap("Muzik");
    EXPECT_TRUE(heard(line("weekFocusTo", {0, 0.6277277696319699, kZoom, 1}))) << dump();

    // No bell on the branch: the perched magpie restarts.
    ASSERT_TRUE(les().animStrakaSedici);
    clearRecords();
    tap("Hnizdo");
    EXPECT_TRUE(heard(R"(gotoAndPlay("StrakaSedici", 1))")) << dump();
    EXPECT_EQ(les().animStraka->currentFrame(), 1);

    // While the magpie flies its round, the nest shakes.
    dragOnto("Rolnicka1", "Vetev");
    // Once the magpie flies its round, a nest tap shakes the nest instead.
    ASSERT_TRUE(until("StrakaRolnicka")) << dump();
    clearRecords();
    tap("Hnizdo");
    EXPECT_TRUE(heard(R"(play("Hnizdo"))")) << dump();
}

}  // namespace
