// The chamber of pipes played on the synthetic level set: the gnome's way from the arrival to the
// exit, the beetles and the touch spots that ride in them, the stone, the fly and its heap, the
// web and its spider, the sloth and the head.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Global.h"
#include "display/TimelineMovie.h"
#include "scenes/Sopouch.h"
#include "support/Playthrough.h"

namespace {

using core::Global;

class SopouchPlay : public km2test::Playthrough {
protected:
    // Dereferences the scene pointer unchecked, so call it only after arrive() has asserted that
    // the Sopouch scene exists.
    scenes::Sopouch& room() { return *scene<scenes::Sopouch>(); }
    // An ASSERT inside this void helper returns only from the helper, so every caller checks
    // HasFatalFailure() straight after calling it and stops the test there.
    void arrive() {
        boot("Sopouch", "Poklop");
        ASSERT_TRUE(scene<scenes::Sopouch>());
        fadeEnd();
    }
    // Yields null for a null movie, for a movie with no children, or for a first child that is not
    // a TimelineMovie; tests that dereference the result rely on the level having that child.
    static display::TimelineMovie* firstChild(display::TimelineMovie* movie) {
        return movie && movie->numChildren() > 0 ? dynamic_cast<display::TimelineMovie*>(movie->getChildAt(0))
                                                 : nullptr;
    }
    // The sensor must be registered under this name, since getSensor's result is dereferenced
    // directly; tests read the returned object's parent to see which display object the spot
    // currently rides in.
    engine::display::DisplayObject& spot(const char* name) {
        return Global::instance().getSensor(name)->sensorObject();
    }
    // The gnome on his way to the cocoon: until "KokonDole" opened it.
    void toCocoon() {
        arrive();
        // If arrive() failed, skip the label waits so the caller's own HasFatalFailure() check
        // ends the test.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(until("SkretDole")) << dump();
        tapAt("P0", 253, 66);  // the middle of the turned spot
        ASSERT_TRUE(until("KrajRoury")) << dump();
        tap("Poskok");
        ASSERT_TRUE(until("KokonDole")) << dump();
    }
    // Parses the number after the first ", " in a recorded call; stod stops at the closing
    // parenthesis, so a line ending in ", 0.73)" gives 0.73.
    double volumeOf(const std::string& line) { return std::stod(line.substr(line.find(", ") + 2)); }
};

// Checks the one-off calls made on entry, which spots start open or closed, and where several
// objects are placed, before any time passes.
TEST_F(SopouchPlay, ArrivalSetsUpTheChamber) {
    arrive();
    if (HasFatalFailure()) return;
    scenes::Sopouch& s = room();
    EXPECT_EQ(calls("addAchievement"), std::vector<std::string>{R"(addAchievement("Sopouch"))"});
    EXPECT_TRUE(heard(R"(playAtmoLoop("Sopouch/Sopouch", 1, 3))")) << dump();
    ASSERT_EQ(calls("weekFocusTo").size(), 1u) << dump();
    // rfind(prefix, 0) == 0 is a prefix test, so only the leading digits of the third argument are
    // compared, not its full printed value.
    EXPECT_EQ(calls("weekFocusTo")[0].rfind("weekFocusTo(0, 0.5, 0.2549019", 0), 0u) << calls("weekFocusTo")[0];
    EXPECT_EQ(calls("zatmeni"), std::vector<std::string>{"zatmeni(false, 1.5, null, null, false)"});
    EXPECT_FALSE(enabled("P0"));
    for (const char* open : {"Lenoch", "Kamen", "Klik3", "Pavucina", "Hlava"}) EXPECT_TRUE(enabled(open)) << open;
    for (const char* closed : {"Blitka", "MuchaVerov", "Poskok", "Kokon"}) EXPECT_FALSE(enabled(closed)) << closed;

    // Asserted rather than expected because the next line dereferences the heap.
    ASSERT_TRUE(s.animHromadka) << "the heap is taken as the main layer makes it";
    EXPECT_EQ(s.animHromadka->name(), "Hromadka");
    EXPECT_FALSE(s.animBrouk3b->isPlaying());
    // The spot hangs under beetle 3's first child, not under the beetle movie itself.
    EXPECT_EQ(spot("Klik3").parent(), firstChild(s.animBrouk3a.get())) << "beetle 3's spot rides in its carrier";
    EXPECT_EQ(s.animPavucina->pivotX(), 1460);
    EXPECT_EQ(s.animPavucina->y(), 193);
    display::ISensor* bg = Global::instance().getSensor("BG");
    // Index 0 puts the background at the bottom of the scene layer, beneath every other child.
    EXPECT_EQ(s._layerScene->getChildIndex(&bg->sensorObject()), 0);
    EXPECT_NEAR(Global::instance().getSensor("P0")->sensorRotation(), 0.286234, 1e-12);

    // Beetles 1 and 2 make their objects as they walk; the spots move in and open.
    advance(0.5);
    // After half a second each spot's parent must be a touchable object named like the spot
    // itself.
    for (const char* klik : {"Klik1", "Klik2"}) {
        EXPECT_TRUE(enabled(klik)) << klik;
        auto* carrier = spot(klik).parent();
        ASSERT_TRUE(carrier) << klik;
        EXPECT_EQ(carrier->name(), klik);
        EXPECT_TRUE(carrier->touchable()) << klik;
    }
}

// Follows the labels in order: each until() runs time until the label is reached, and each tap
// closes its spot until a later label reopens the next one.
TEST_F(SopouchPlay, MainPathThroughTheCocoonToTheKitchen) {
    arrive();
    if (HasFatalFailure()) return;
    scenes::Sopouch& s = room();
    ASSERT_TRUE(until("SkretDole")) << dump();
    EXPECT_TRUE(enabled("P0"));

    tapAt("P0", 253, 66);  // the middle of the turned spot
    EXPECT_EQ(s.animSkret->currentFrame(), 2);
    EXPECT_FALSE(enabled("P0"));
    ASSERT_TRUE(until("KrajRoury")) << dump();
    EXPECT_TRUE(enabled("Poskok"));

    // Poskok starts the light, moves the gnome and the pipes both to frame 3, and stays closed
    // until the Poskocil label.
    tap("Poskok");
    EXPECT_TRUE(s.animBlitka->isPlaying());
    EXPECT_EQ(s.animSkret->currentFrame(), 3);
    EXPECT_EQ(s.animRoury->currentFrame(), 3);
    EXPECT_FALSE(enabled("Poskok"));
    ASSERT_TRUE(until("Poskocil")) << dump();
    EXPECT_TRUE(enabled("Poskok")) << "he may hop again";
    ASSERT_TRUE(until("KokonDole")) << dump();
    EXPECT_TRUE(enabled("Kokon"));

    tap("Kokon");
    EXPECT_EQ(s.animSkret->currentFrame(), 4);
    // While the gnome climbs into the cocoon no sensor at all is open, so no tap can interrupt it.
    EXPECT_EQ(enabledSensors(), std::vector<std::string>{});
    ASSERT_TRUE(until("ZKokonu")) << dump();
    EXPECT_EQ(firstChild(s.animSkret.get())->currentFrame(), 2);
    ASSERT_TRUE(until("Odchod")) << dump();
    // The last dimming call carries the next scene and this one as its arguments; untilScene then
    // waits for that scene to start.
    EXPECT_EQ(calls("zatmeni").back(), R"(zatmeni(true, 3, "Kompotarna", "Sopouch", true))");
    ASSERT_TRUE(untilScene("Kompotarna")) << dump();
    EXPECT_TRUE(heard(R"(startScene("Kompotarna", "Sopouch"))")) << dump();
}

// Starts from the cocoon; after RouryKoton leaves the pipes at frame 4, another hop must rewind
// them to 3 and replay the gnome's hop.
TEST_F(SopouchPlay, HoppingAgainReplaysTheHopAndThePipes) {
    toCocoon();
    if (HasFatalFailure()) return;
    scenes::Sopouch& s = room();
    ASSERT_TRUE(enabled("Poskok"));
    ASSERT_TRUE(until("RouryKoton")) << dump();
    EXPECT_EQ(s.animRoury->currentFrame(), 4) << "the pipes fell on the cocoon";
    tap("Poskok");
    EXPECT_EQ(s.animSkret->currentFrame(), 3);
    EXPECT_TRUE(firstChild(s.animSkret.get())->isPlaying()) << "the hop plays again";
    EXPECT_EQ(s.animRoury->currentFrame(), 3);
    ASSERT_TRUE(until("Poskocil")) << dump();
    ASSERT_TRUE(enabled("Poskok"));
    display::TimelineMovie* water = firstChild(s.animRoury.get());
    // Parking the water at frame 35 makes the restart to frame 1 observable after the next hop.
    water->gotoAndStop(35);
    tap("Poskok");
    EXPECT_EQ(water->currentFrame(), 1) << "the pipes' water starts over";
    // After the cocoon, the gnome's frame 4 keeps "Poskok" closed.
    tap("Kokon");
    // Delivers the label straight to the handler with no movie, as if the pipes had reached it;
    // with the gnome at frame 4 the handler must leave Poskok closed.
    s.onAnimLabel(nullptr, "KrajRoury");
    EXPECT_FALSE(enabled("Poskok"));
}

TEST_F(SopouchPlay, TheWebWobblesWhileTheSpiderIsHome) {
    arrive();
    if (HasFatalFailure()) return;
    scenes::Sopouch& s = room();

    // Clears earlier records so only the calls made by these two touches are counted.
    clearRecords();
    std::int32_t first = press("Pavucina");
    EXPECT_EQ(s.animPavucina->scaleX(), 0.995);
    std::int32_t second = press("Pavucina");
    // Two overlapping presses keep two timers, one per touch; after both releases and 0.1 s the
    // web is back at scale 1.0 and no timer is left.
    EXPECT_EQ(s.pendingTimers(), 2u) << "each touch its own timer";
    release(first);
    release(second);
    advance(0.1);
    EXPECT_EQ(s.animPavucina->scaleX(), 1.0);
    EXPECT_EQ(s.pendingTimers(), 0u);
    const auto sounds = calls("playSound");
    ASSERT_EQ(sounds.size(), 2u) << dump();
    for (const std::string& line : sounds) {
        EXPECT_EQ(line.rfind(R"(playSound("Sopouch/Pavucina", )", 0), 0u) << line;
        // Each touch's sound volume must lie in the half-open range [0.5, 1.0).
        EXPECT_GE(volumeOf(line), 0.5);
        EXPECT_LT(volumeOf(line), 1.0);
    }
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{});
    EXPECT_EQ(calls("play"), std::vector<std::string>{}) << "an ended touch on the web does nothing";
}

// Reaches the cocoon, waits for PavoukVen and VPavucine, and checks the spider has left frame 1; a
// tap on the web then only makes the gnome refuse, with no wobble and no timer.
TEST_F(SopouchPlay, OnceTheSpiderIsOutTheGnomeRefusesTheWeb) {
    toCocoon();
    if (HasFatalFailure()) return;
    scenes::Sopouch& s = room();
    ASSERT_TRUE(until("PavoukVen")) << dump();
    ASSERT_TRUE(until("VPavucine")) << dump();
    advance(0.2);
    EXPECT_NE(s.animPavouk->currentFrame(), 1);
    clearRecords();
    tap("Pavucina");
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{"rekniNevim(0)"});
    EXPECT_EQ(s.animPavucina->scaleX(), 1.0);
    EXPECT_EQ(s.pendingTimers(), 0u);
}

TEST_F(SopouchPlay, AWebTimerNeverReachesTheSceneAfterItHasGone) {
    arrive();
    if (HasFatalFailure()) return;
    std::int32_t finger = press("Pavucina");
    // The Ref keeps the old scene object alive after the switch, so its timer count and web
    // pointer can still be read.
    lang::Ref<scenes::Sopouch> gone(scene<scenes::Sopouch>());
    ASSERT_EQ(gone->pendingTimers(), 1u);
    Global::instance().loadScene("Kompotarna");
    // Loading the next scene must drop the pending web timer and release the web movie; the
    // following advance gives any surviving timer the chance to fire.
    EXPECT_EQ(gone->pendingTimers(), 0u);
    EXPECT_FALSE(gone->animPavucina);
    ASSERT_TRUE(untilScene("Kompotarna"));
    advance(0.2);
    (void)finger;
}

// Touching beetle 3 plays its sound, moves the carrier to frame 2, and detaches the spot from the
// display list while the sensor stays registered; at BroukSpadl the second beetle movie plays.
TEST_F(SopouchPlay, BeetleThreeFallsWhenItsSpotIsTouched) {
    arrive();
    if (HasFatalFailure()) return;
    scenes::Sopouch& s = room();
    display::TimelineMovie* carrier = firstChild(s.animBrouk3a.get());
    clearRecords();
    tap("Klik3");
    EXPECT_EQ(calls("playSound"), std::vector<std::string>{R"(playSound("Sopouch/Brouk2E38", 1))"});
    EXPECT_EQ(carrier->currentFrame(), 2);
    EXPECT_FALSE(spot("Klik3").parent()) << "the spot is taken out";
    EXPECT_TRUE(Global::instance().getSensor("Klik3")) << "but stays registered";
    EXPECT_FALSE(heard(R"(stop("Brouk3b"))")) << "its carrier's parent is beetle 3 itself";
    ASSERT_TRUE(until("BroukSpadl")) << dump();
    EXPECT_EQ(s.animBrouk3a->currentFrame(), 2);
    EXPECT_TRUE(s.animBrouk3b->isPlaying());
}

// After 0.3 s Klik2 is open; tapping it stops beetle 2 and sets its carrier to frame 2.
TEST_F(SopouchPlay, BeetleTwoStopsWhenItsSpotIsTouched) {
    arrive();
    if (HasFatalFailure()) return;
    scenes::Sopouch& s = room();
    advance(0.3);
    ASSERT_TRUE(enabled("Klik2"));
    clearRecords();
    tap("Klik2");
    EXPECT_EQ(calls("playSound"), std::vector<std::string>{R"(playSound("Sopouch/Brouk2E37", 1))"});
    EXPECT_FALSE(s.animBrouk2->isPlaying());
    EXPECT_EQ(firstChild(s.animBrouk2.get())->currentFrame(), 2);
    EXPECT_FALSE(spot("Klik2").parent());
}

// At BroukTop the carrier stops, and half a second more must leave its frame unchanged.
TEST_F(SopouchPlay, BeetleTwoRestsAtTheTop) {
    arrive();
    if (HasFatalFailure()) return;
    scenes::Sopouch& s = room();
    ASSERT_TRUE(until("BroukTop")) << dump();
    display::TimelineMovie* carrier = firstChild(s.animBrouk2.get());
    EXPECT_FALSE(carrier->isPlaying());
    const int at = carrier->currentFrame();
    advance(0.5);
    EXPECT_EQ(carrier->currentFrame(), at);
}

// carrierFrame is where beetle 1's walk is restarted, beetleFrame the beetle movie's own frame,
// and result the frame expected in the spot's parent after the tap.
struct KlikCase {
    int carrierFrame;
    int beetleFrame;
    int result;
};

class SopouchKlik1 : public SopouchPlay, public ::testing::WithParamInterface<KlikCase> {};

TEST_P(SopouchKlik1, TheResultDependsOnHowFarBeetleOneWalked) {
    const KlikCase c = GetParam();
    arrive();
    if (HasFatalFailure()) return;
    scenes::Sopouch& s = room();
    advance(0.2);
    ASSERT_TRUE(enabled("Klik1"));
    display::TimelineMovie* walk = firstChild(s.animBrouk1.get());
    // The beetle is parked first and the walk restarted second, then one 1/60 s step lets the
    // scene run before the spot's parent is inspected.
    s.animBrouk1->gotoAndStop(c.beetleFrame);
    walk->gotoAndPlay(c.carrierFrame);
    advance(1.0 / 60);
    ASSERT_TRUE(spot("Klik1").parent()) << "the spot still rides in its object";
    auto* klik = dynamic_cast<display::TimelineMovie*>(spot("Klik1").parent());
    ASSERT_TRUE(klik);
    clearRecords();
    tap("Klik1");
    EXPECT_EQ(calls("playSound"), std::vector<std::string>{R"(playSound("Sopouch/Brouk2E36", 1))"});
    EXPECT_FALSE(walk->isPlaying());
    EXPECT_EQ(klik->currentFrame(), c.result);
    EXPECT_FALSE(spot("Klik1").parent());
}

// The same carrier frame gives different results depending on the beetle frame: carrier 120 gives
// 3 with beetle frame 1 but 2 with beetle frame 2.
INSTANTIATE_TEST_SUITE_P(Sopouch, SopouchKlik1,
                         ::testing::Values(KlikCase{100, 1, 2}, KlikCase{120, 1, 3}, KlikCase{120, 2, 2},
                                           KlikCase{236, 2, 3}),
                         // "Carrier120Beetle2"
                         [](const ::testing::TestParamInfo<KlikCase>& info) {
                             // The name uses only the two input frames, which differ in every case
                             // listed, so test names stay unique.
                             return "Carrier" + std::to_string(info.param.carrierFrame) + "Beetle" +
                                    std::to_string(info.param.beetleFrame);
                         });

// An early tap makes beetle 1 fall and restarts its walk near frame 1; after a restart at walk
// frame 110, a tap gets it caught (frame 3), its spot removed at Brouk1Pryc, and it returns to
// frame 1 at Brouk1Dole.
TEST_F(SopouchPlay, BeetleOneFallsOrIsCaught) {
    arrive();
    if (HasFatalFailure()) return;
    scenes::Sopouch& s = room();
    advance(0.2);
    display::TimelineMovie* walk = firstChild(s.animBrouk1.get());

    // Early: the beetle falls and its walk starts over.
    tap("Klik1");
    ASSERT_TRUE(until("BroukSpadl")) << dump();
    EXPECT_TRUE(walk->isPlaying());
    EXPECT_LE(walk->currentFrame(), 3);
    EXPECT_EQ(s.animBrouk1->currentFrame(), 1);

    // Late: it is caught, carried off and comes back down.
    advance(0.5);
    ASSERT_TRUE(enabled("Klik1")) << "a new object, the spot moved in again";
    walk->gotoAndPlay(110);
    advance(1.0 / 60);
    tap("Klik1");
    ASSERT_TRUE(until("UlovenyBrouk")) << dump();
    EXPECT_EQ(s.animBrouk1->currentFrame(), 3);
    ASSERT_TRUE(until("Brouk1Pryc")) << dump();
    EXPECT_FALSE(spot("Klik1").parent());
    ASSERT_TRUE(until("Brouk1Dole")) << dump();
    EXPECT_EQ(s.animBrouk1->currentFrame(), 1);
}

// The stone scares beetle 1, breaks the pipe, and opens Poskok; the fly then offers MuchaVerov,
// and with the starting heap it flies to the heap first.
TEST_F(SopouchPlay, TheStoneBreaksThePipeAndTheFlyWorksTheHeap) {
    arrive();
    if (HasFatalFailure()) return;
    scenes::Sopouch& s = room();
    tap("Kamen");
    EXPECT_FALSE(enabled("Kamen"));
    ASSERT_TRUE(until("UKaminku")) << dump();
    EXPECT_EQ(s.animBrouk1->currentFrame(), 2) << "the stone scares beetle 1";
    ASSERT_TRUE(until("ZlomenaTrubka")) << dump();
    EXPECT_EQ(s.animRoury->currentFrame(), 2);
    EXPECT_EQ(s.animMucha->currentFrame(), 2);
    EXPECT_TRUE(enabled("Poskok"));

    ASSERT_TRUE(until("MuchaVerov")) << dump();
    EXPECT_EQ(s.animMucha->currentFrame(), 3);
    EXPECT_TRUE(enabled("MuchaVerov"));
    tap("MuchaVerov");
    EXPECT_FALSE(enabled("MuchaVerov"));
    EXPECT_TRUE(firstChild(s.animMucha.get())->isPlaying()) << "the heap is low: the fly goes to it";
    ASSERT_TRUE(until("Hromadka")) << dump();
    EXPECT_TRUE(enabled("Blitka"));
    ASSERT_TRUE(until("Sedla")) << dump();
    EXPECT_EQ(s.animMucha->currentFrame(), 4);
    EXPECT_EQ(s.animHromadka->currentFrame(), 6);

    // The light: the fly hurries, and the gnome wonders a moment later.
    clearRecords();
    // The light starts exactly one timer; the gnome's wondering line (rekniNevim(2)) is heard only
    // once 0.32 s have passed.
    tap("Blitka");
    EXPECT_EQ(s.pendingTimers(), 1u);
    advance(0.32);
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{"rekniNevim(2)"});

    ASSERT_TRUE(until("Hromadka")) << dump();
    ASSERT_TRUE(until("Sedla")) << dump();
    EXPECT_EQ(s.animMucha->currentFrame(), 5);
    advance(0.3);
    // On the second visit the heap ends at frame 11, where the first visit left it at 6.
    EXPECT_EQ(s.animHromadka->currentFrame(), 11);
    ASSERT_TRUE(until("Sype")) << dump();
    EXPECT_EQ(s.animMucha->currentFrame(), 6);
    EXPECT_FALSE(enabled("Blitka"));
    // Accepts either the heap still playing or already past frame 11.
    EXPECT_TRUE(s.animHromadka->isPlaying() || s.animHromadka->currentFrame() > 11);
}

// With the heap parked at frame 7 the fly goes straight to frame 4 and its inner movie never
// starts, unlike with the starting heap.
TEST_F(SopouchPlay, ATallHeapSendsTheFlyStraightOn) {
    arrive();
    if (HasFatalFailure()) return;
    scenes::Sopouch& s = room();
    s.animHromadka->gotoAndStop(7);
    Global::instance().enableSensor("MuchaVerov");
    tap("MuchaVerov");
    EXPECT_EQ(s.animMucha->currentFrame(), 4);
    EXPECT_FALSE(firstChild(s.animMucha.get())->isPlaying());
}

// Nulls the heap pointer and feeds the labels straight to the handler: Hromadka still opens
// Blitka, Sype leaves the fly at frame 5 with Blitka open, and MuchaVerov still starts the fly's
// inner movie.
TEST_F(SopouchPlay, WithoutTheHeapTheFlyLabelsAndSpotChangeNothingOfIt) {
    arrive();
    if (HasFatalFailure()) return;
    scenes::Sopouch& s = room();
    s.animHromadka = nullptr;  // a level whose heap has not been made (yet)
    s.animMucha->gotoAndStop(5);
    s.onAnimLabel(nullptr, "Hromadka");
    EXPECT_TRUE(enabled("Blitka"));
    s.onAnimLabel(nullptr, "Sype");
    EXPECT_EQ(s.animMucha->currentFrame(), 5);
    EXPECT_TRUE(enabled("Blitka"));
    Global::instance().enableSensor("MuchaVerov");
    tap("MuchaVerov");
    EXPECT_FALSE(enabled("MuchaVerov"));
    EXPECT_TRUE(firstChild(s.animMucha.get())->isPlaying());
}

// Without a tap the TestBlik and TestChnap labels leave the sloth at frame 1; a tap sets bBlik,
// TestBlik clears it and goes to frame 2, TestChnap snaps to 3, and Jedl returns to 1.
TEST_F(SopouchPlay, TheSlothBlinksOnlyWhenAsked) {
    arrive();
    if (HasFatalFailure()) return;
    scenes::Sopouch& s = room();
    ASSERT_TRUE(until("TestBlik")) << dump();
    ASSERT_TRUE(until("TestChnap")) << dump();
    EXPECT_EQ(s.animLenoch->currentFrame(), 1);

    tap("Lenoch");
    EXPECT_TRUE(s.bBlik);
    ASSERT_TRUE(until("TestBlik")) << dump();
    EXPECT_FALSE(s.bBlik);
    EXPECT_EQ(s.animLenoch->currentFrame(), 2);
    ASSERT_TRUE(until("TestChnap")) << dump();
    EXPECT_EQ(s.animLenoch->currentFrame(), 3) << "it snaps";
    ASSERT_TRUE(until("Jedl")) << dump();
    EXPECT_EQ(s.animLenoch->currentFrame(), 1);
}

// A tap before Ble1 is silent; after Ble1 the first tap plays the face sound and clears bBle, so a
// further tap in the same mood stays silent.
TEST_F(SopouchPlay, TheHeadPullsAFaceOnlyInItsMood) {
    arrive();
    if (HasFatalFailure()) return;
    scenes::Sopouch& s = room();
    ASSERT_TRUE(until("Ble0")) << dump();
    clearRecords();
    tap("Hlava");
    EXPECT_EQ(calls("playSound"), std::vector<std::string>{});
    ASSERT_TRUE(until("Ble1")) << dump();
    tap("Hlava");
    EXPECT_EQ(calls("playSound"), std::vector<std::string>{R"(playSound("Sopouch/Ksicht", 1))"});
    EXPECT_FALSE(s.bBle);
    tap("Hlava");
    EXPECT_EQ(calls("playSound").size(), 1u) << "once per mood";
}

// A touch that begins on the stone and ends as a drag over the background must leave the stone
// open and its movie stopped.
TEST_F(SopouchPlay, ATouchThatDraggedTheCameraDoesNothing) {
    arrive();
    if (HasFatalFailure()) return;
    scenes::Sopouch& s = room();
    advance(2.5);
    clearRecords();
    drag("Kamen", "BG");
    EXPECT_TRUE(enabled("Kamen"));
    EXPECT_FALSE(s.animKamen->isPlaying());
}

}  // namespace
