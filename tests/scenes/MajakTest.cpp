// The lighthouse played on the synthetic level set: the first visit (fetching the balloon for the
// seals), the second visit with the tables as the seals leave them (balloon, pump, boat, fuel,
// cupboard, kettle, sailor, departure to the ending), the walk map between the stops, the
// cupboard with and without a drag, the kettle and balloon drops, and the sailor's departure when
// he gets up on his own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "States.h"
#include "core/Global.h"
#include "display/ISensor.h"
#include "engine/core/Engine.h"
#include "engine/events/TouchPhase.h"
#include "engine/events/TouchProcessor.h"
#include "scenes/Majak.h"
#include "support/Playthrough.h"

namespace {

using core::Global;
using scenes::Majak;

constexpr double kFrame = 1.0 / 60;

class MajakPlay : public km2test::Playthrough {
protected:
    Majak& majak() { return *scene<Majak>(); }
    states::StatesMajak& tables() { return *game::States::Majak; }
    int gnome() { return majak().animSkret->currentFrame(); }
    display::TimelineMovie* segment() {
        auto* s = majak().animSkret.get();
        return s->numChildren() > 0 ? dynamic_cast<display::TimelineMovie*>(s->getChildAt(0)) : nullptr;
    }
    // The walk segments the scene chose, in order.
    std::vector<int> segments() const {
        std::vector<int> out;
        for (const std::string& line : calls("gotoAndStop")) {
            const std::string prefix = R"(gotoAndStop("Skret", )";
            if (line.rfind(prefix, 0) == 0) out.push_back(std::stoi(line.substr(prefix.size())));
        }
        return out;
    }

    // A first visit (from the forest), the gnome arrived at stop 0.
    void firstVisit() {
        boot("Majak", "Les");
        ASSERT_TRUE(scene<Majak>());
        ASSERT_TRUE(until("NaA")) << dump();
        ASSERT_EQ(majak().skretPozice, 0);
        fadeEnd();  // the fade-in's quad takes every touch until then
    }

    // Runs until the gnome stands at `stop` and no longer walks.
    bool arrive(int stop, double limit = 6) {
        for (long i = 0; i < static_cast<long>(limit * 60); ++i) {
            if (majak().skretPozice == stop && !majak().skretJde()) return true;
            advance(kFrame);
        }
        return majak().skretPozice == stop && !majak().skretJde();
    }

    // The gnome stands at stop 3: no walk of the level ends there, so the label comes straight
    // from his stopped segment, as a walk that passes the stairs would raise it.
    void standAtStop3() {
        display::TimelineMovie* s = segment();
        ASSERT_TRUE(s);
        s->stop();
        majak().onAnimLabel(s, "NaC");
        ASSERT_EQ(majak().skretPozice, 3);
    }

    void walkTo(const std::string& sensor, int stop) {
        tap(sensor);
        ASSERT_TRUE(arrive(stop)) << sensor << " did not bring the gnome to " << stop << "\n" << dump();
    }

    void openCupboard() {
        tap("Skrin");
        ASSERT_TRUE(majak().bSkrinOpen);
        advance(0.8);  // the close-up has zoomed open
    }

    // A finger down on `sensor` that stays down (moved a little, long enough for the lift tween).
    host::geom::Point press(std::int32_t id, const std::string& sensor) {
        const host::geom::Point at = centreOf(sensor);
        touchAt(id, engine::events::TouchPhase::BEGAN, at);
        return at;
    }
    void touchAt(std::int32_t id, const char* phase, const host::geom::Point& at) {
        engine::core::Engine::current()->touchProcessor()->enqueue(id, phase, at.x, at.y);
        runtime.runFrames(1);
    }
    // Drags the item lifted on `from` so that the point under the item (the finger's point
    // moved up by the lift) lands on the centre of `to`, holding it long enough for the lift.
    void dragDrop(const std::string& from, const std::string& to, double dx = 0) {
        static std::int32_t id = 500;
        ++id;
        const host::geom::Point a = press(id, from);
        host::geom::Point b = centreOf(to);
        b.x += dx;
        b.y += 50 * Global::scaleByDPI();
        for (int i = 1; i <= 36; ++i) {
            const double t = i / 36.0;
            touchAt(id, engine::events::TouchPhase::MOVED,
                    host::geom::Point(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t));
        }
        touchAt(id, engine::events::TouchPhase::ENDED, b);
    }
    // Drops the item on no sensor: the top left corner of the art, where only "BG" lies.
    void dragMiss(const std::string& from) {
        static std::int32_t id = 900;
        ++id;
        const host::geom::Point a = press(id, from);
        const host::geom::Point b = stagePoint("BG", 1690, 30 + 60);
        for (int i = 1; i <= 36; ++i) {
            const double t = i / 36.0;
            touchAt(id, engine::events::TouchPhase::MOVED,
                    host::geom::Point(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t));
        }
        touchAt(id, engine::events::TouchPhase::ENDED, b);
    }

    int kettle() { return majak().animKonvice->currentFrame(); }
    // The scene's own sounds (the voice lines play the shared level's).
    std::vector<std::string> majakSounds() const {
        std::vector<std::string> out;
        for (const std::string& line : calls("playSound")) {
            if (line.rfind(R"(playSound("Majak/)", 0) == 0) out.push_back(line);
        }
        return out;
    }
    std::string next() { return majak().nextAnim.isNull() ? "<null>" : majak().nextAnim.str(); }
    std::string cursorOfP1() { return Global::instance().getSensor("P1")->sensorCursor().str(); }
    bool kettleImageVisible() { return majak().objSkrin->getChildByName("Konvice")->visible(); }
};

// ---------------------------------------------------------------------------------------------
// Visits
// ---------------------------------------------------------------------------------------------

TEST_F(MajakPlay, FirstVisitResetsTheTablesFetchesTheBalloonAndLeavesForTheSeals) {
    tables().balonek = 3;
    tables().natankoval = true;
    tables().nasaty = 2;
    game::States::Tuleni->vidle = 2;
    boot("Majak", "Les");
    ASSERT_TRUE(scene<Majak>());
    EXPECT_EQ(calls("addAchievement"), std::vector<std::string>{R"(addAchievement("Majak"))"});
    EXPECT_EQ(tables().balonek, 1);
    EXPECT_FALSE(tables().natankoval);
    EXPECT_EQ(tables().nasaty, 0);
    EXPECT_EQ(game::States::Tuleni->vidle, 1);
    EXPECT_EQ(majak().animBalonek->currentFrame(), 1) << "the stand is set after the reset";
    EXPECT_EQ(enabledSensors(),
              (std::vector<std::string>{"Lano", "Namornik", "Zvonecek", "Dmychadlo", "Pumpa", "Balonek"}));
    const int jump = indexOf("focusTo(0, -2, 0.25490196078431354, false, false, false)");
    EXPECT_GE(jump, 0) << dump();
    EXPECT_GT(indexOf("weekFocusTo(0, -0.2097181749755157, 0.25490196078431354, 5)"), jump) << dump();
    EXPECT_TRUE(heard("zatmeni(false, 0.6, null, null, false)")) << dump();
    EXPECT_EQ(majak().skretPozice, -1);

    ASSERT_TRUE(until("NaA")) << dump();
    EXPECT_EQ(majak().skretPozice, 0);
    EXPECT_FALSE(majak().skretJde());
    EXPECT_EQ(enabledSensors(), (std::vector<std::string>{"Lano", "P5", "Namornik", "Zvonecek", "P4", "P1", "P2",
                                                          "Otvor", "Dmychadlo", "Pumpa", "Balonek", "P6"}));
    EXPECT_EQ(cursorOfP1(), "walk");

    fadeEnd();
    clearRecords();
    tap("Balonek");
    EXPECT_EQ(segments(), std::vector<int>{8});
    EXPECT_EQ(next(), "BereBalon");
    EXPECT_TRUE(heard("weekFocusTo(0, -1.6046312830191019, 0.2549018834402469, 6)")) << dump();
    for (const char* off : {"Balonek", "P0", "P1", "P2", "P3", "P4", "P5", "P6"}) EXPECT_FALSE(enabled(off)) << off;
    ASSERT_TRUE(until("VzalBal")) << dump();
    EXPECT_EQ(majak().animBalonek->currentFrame(), 3);
    EXPECT_EQ(tables().balonek, 3);
    ASSERT_TRUE(until("OdchodTuleni")) << dump();
    EXPECT_EQ(calls("zatmeni").back(), R"(zatmeni(true, 0.8, "Tuleni", "Majak", true))");
    ASSERT_TRUE(untilScene("Tuleni")) << dump();
    EXPECT_EQ(tables().balonek, 3) << "the seals find the balloon taken";
}

TEST_F(MajakPlay, ArrivalFromTheSealsKeepsTheTablesAndWaitsForTheFirstArrivalLabel) {
    tables().balonek = 2;
    tables().nasaty = 1;
    tables().napity = true;
    tables().konev = 3;
    game::States::Tuleni->fukNavic = 2;
    boot("Majak", "Tuleni");
    ASSERT_TRUE(scene<Majak>());
    EXPECT_EQ(calls("addAchievement"), std::vector<std::string>{});
    EXPECT_EQ(tables().balonek, 2);
    EXPECT_EQ(tables().nasaty, 1);
    EXPECT_EQ(game::States::Tuleni->fukNavic, 2);
    EXPECT_FALSE(tables().napity);
    EXPECT_EQ(tables().konev, 1);
    EXPECT_EQ(gnome(), 7);
    EXPECT_EQ(majak().animPes->currentFrame(), 2);
    EXPECT_EQ(majak().animBalonek->currentFrame(), 2);
    EXPECT_EQ(enabledSensors(), std::vector<std::string>{});
    const int jump = indexOf("focusTo(0, 2, 0.25490196078431354, false, false, false)");
    EXPECT_GE(jump, 0) << dump();
    EXPECT_GT(indexOf("weekFocusTo(0, 0.08594595334625872, 0.2545828001072254, 5)"), jump) << dump();

    ASSERT_TRUE(until("NaA")) << dump();
    EXPECT_EQ(majak().skretPozice, 0);
    EXPECT_TRUE(enabled("P1") && enabled("Balonek") && enabled("Pumpa"));
}

TEST_F(MajakPlay, SecondVisitFromTheBalloonToTheEnding) {
    // The seals leave the balloon taken in the lighthouse's table and handed over in theirs.
    tables().balonek = 3;
    game::States::Tuleni->balonek = 1;
    game::States::Tuleni->vidle = 2;
    boot("Majak", "TuleniBalon");
    ASSERT_TRUE(scene<Majak>());
    EXPECT_EQ(calls("addAchievement"), std::vector<std::string>{});
    EXPECT_EQ(gnome(), 11);
    EXPECT_EQ(majak().animBalonek->currentFrame(), 3);
    EXPECT_EQ(game::States::Tuleni->vidle, 2);
    EXPECT_TRUE(heard("focusTo(0, -2, 0.25490196078431354, false, false, false)")) << dump();
    EXPECT_EQ(enabledSensors(), std::vector<std::string>{});

    // Back with the balloon: he stands holding it.
    ASSERT_TRUE(until("NaA")) << dump();
    EXPECT_EQ(gnome(), 12);
    EXPECT_EQ(enabledSensors(), (std::vector<std::string>{"Dmychadlo", "Pumpa", "Balonek", "SkBalon"}));
    fadeEnd();

    // The balloon onto the stand.
    clearRecords();
    dragDrop("SkBalon", "Balonek2");
    EXPECT_EQ(tables().balonek, 2);
    EXPECT_EQ(majak().animBalonek->currentFrame(), 2);
    EXPECT_EQ(majak().skretPozice, 0);
    EXPECT_FALSE(enabled("SkBalon"));
    EXPECT_FALSE(enabled("Balonek2"));
    EXPECT_TRUE(enabled("P1"));
    EXPECT_TRUE(heard(R"(playSound("Majak/BalonNasazeni2", 1))")) << dump();
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{});

    // The pump inflates it: three charges.
    tap("Pumpa");
    ASSERT_TRUE(until("Nafuka")) << dump();
    ASSERT_TRUE(until("Nasaty")) << dump();
    EXPECT_EQ(tables().nasaty, 3);

    // To the boat's button, lower the boat, back to stop 0.
    walkTo("P1", 2);
    EXPECT_EQ(cursorOfP1(), "button");
    clearRecords();
    tap("P1");
    EXPECT_EQ(segments(), std::vector<int>{13});
    EXPECT_TRUE(heard(R"(gotoAndStop("Lod", 3))")) << dump();
    EXPECT_TRUE(majak().bLodDole);
    ASSERT_TRUE(until("NaB")) << dump();
    EXPECT_EQ(majak().skretPozice, 2);
    walkTo("P0", 0);
    EXPECT_EQ(cursorOfP1(), "walk");

    // The bellows fuel the boat.
    tap("Dmychadlo");
    ASSERT_TRUE(until("Dmych1")) << dump();
    EXPECT_EQ(majak().animHadice->currentFrame(), 3);
    EXPECT_TRUE(tables().natankoval);
    EXPECT_EQ(tables().nasaty, 2);
    auto* fuel = dynamic_cast<display::TimelineMovie*>(
        dynamic_cast<engine::display::DisplayObjectContainer*>(majak().animLod->getChildAt(0))->getChildByName("LodObj"));
    ASSERT_TRUE(fuel);
    ASSERT_TRUE(until("Natankovano")) << dump();
    EXPECT_EQ(fuel->currentFrame(), 2);

    // Into the lighthouse; water and coffee into the kettle.
    walkTo("P5", 5);
    EXPECT_TRUE(enabled("Skrin") && enabled("Ohen") && enabled("Lano2"));
    openCupboard();
    for (const char* on : {"Konvice", "Kohoutek", "Rum", "Kafe", "Sul", "Oil", "Chilli"}) EXPECT_TRUE(enabled(on)) << on;
    tap("Kohoutek");
    EXPECT_FALSE(enabled("Kohoutek"));
    EXPECT_FALSE(enabled("Konvice"));
    ASSERT_TRUE(until("Voda")) << dump();
    EXPECT_TRUE(majak().bVoda);
    ASSERT_TRUE(until("Kohoutek")) << dump();
    EXPECT_TRUE(enabled("Kohoutek") && enabled("Konvice"));
    tap("Kafe");
    ASSERT_TRUE(until("Kafe")) << dump();
    EXPECT_TRUE(majak().bKafe);
    EXPECT_FALSE(majak().bBordel);

    // Onto the fire: it boils.
    clearRecords();
    dragDrop("Konvice", "Ohen");
    EXPECT_EQ(kettle(), 3);
    EXPECT_EQ(tables().konev, 3);
    EXPECT_TRUE(enabled("OhenKonev"));
    EXPECT_FALSE(enabled("Konvice"));
    EXPECT_FALSE(kettleImageVisible());
    EXPECT_EQ(majak().animKonvice->parent(), majak()._layerScene.get());
    ASSERT_TRUE(until("Vari")) << dump();
    EXPECT_TRUE(majak().bVaril);
    ASSERT_TRUE(majak().sndBub1 && majak().sndBub2);
    auto bubbling1 = majak().sndBub1, bubbling2 = majak().sndBub2;
    EXPECT_TRUE(bubbling1->playing() && bubbling2->playing());

    // The bell: the sailor leans back.
    tap("Lano2");
    ASSERT_TRUE(until("Zvonek1")) << dump();
    EXPECT_TRUE(majak().bZazvonil);
    ASSERT_TRUE(until("Zaklon")) << dump();
    EXPECT_EQ(majak().animNamornik->currentFrame(), 2);
    ASSERT_TRUE(until("Zaklon1")) << dump();
    EXPECT_TRUE(majak().bZaklon);

    // The boiled coffee to the sailor: the bubbling stops as the kettle is lifted.
    dragDrop("OhenKonev", "NamornikKonev");
    EXPECT_FALSE(majak().sndBub1);
    EXPECT_TRUE(tables().napity);
    EXPECT_EQ(kettle(), 4);
    ASSERT_TRUE(until("Vylita")) << dump();
    EXPECT_FALSE(majak().bVoda);
    EXPECT_EQ(kettle(), 3);
    ASSERT_TRUE(until("ZaklonTest")) << dump();
    EXPECT_EQ(majak().animNamornik->currentFrame(), 4) << "coffee, boiled, nothing else";
    EXPECT_FALSE(majak().bKafe || majak().bVaril || majak().bBordel || majak().bVoda);
    ASSERT_TRUE(until("Vzbuzeny")) << dump();
    EXPECT_EQ(majak().animNamornik->currentFrame(), 5);
    EXPECT_FALSE(bubbling1->playing()) << "faded out since the lift";
    EXPECT_FALSE(bubbling2->playing());

    // The boat is fuelled: the sailor goes, the gnome walks down and they board.
    clearRecords();
    tap("Namornik");
    EXPECT_EQ(majak().animNamornik->currentFrame(), 7);
    EXPECT_EQ(segments(), std::vector<int>{3});
    EXPECT_EQ(next(), "DKon");
    EXPECT_EQ(enabledSensors(), std::vector<std::string>{});
    ASSERT_TRUE(until("Vstal")) << dump();
    EXPECT_TRUE(majak().bCekaNaOdchod);
    ASSERT_TRUE(until("NaA")) << dump();
    EXPECT_EQ(majak().animNamornik->currentFrame(), 8);
    EXPECT_FALSE(majak().bCekaNaOdchod);
    EXPECT_EQ(gnome(), 15);
    ASSERT_TRUE(until("OdletPryc")) << dump();
    EXPECT_GE(indexOf(R"(label(null, "SVLodi"))"), 0) << dump();
    EXPECT_GE(indexOf(R"(label(null, "PesVLodi"))"), 0) << dump();
    EXPECT_EQ(majak().iNastup, 2);
    EXPECT_EQ(majak().animLod->currentFrame(), 6);
    EXPECT_EQ(calls("zatmeni").back(), R"(zatmeni(true, 0.8, "Konec", "Majak", true))");
    ASSERT_TRUE(untilScene("Konec")) << dump();
}

TEST_F(MajakPlay, ABoatFuelledOnAnEarlierVisitShowsItsFuel) {
    tables().natankoval = true;
    boot("Majak", "Tuleni");
    ASSERT_TRUE(scene<Majak>());
    auto* boat = dynamic_cast<engine::display::DisplayObjectContainer*>(majak().animLod->getChildAt(0));
    auto* fuel = dynamic_cast<display::TimelineMovie*>(boat->getChildByName("LodObj"));
    ASSERT_TRUE(fuel);
    EXPECT_EQ(fuel->currentFrame(), 2);
    EXPECT_FALSE(boat->getChildByName("KrytkaLod")->visible());
}

// ---------------------------------------------------------------------------------------------
// The walk map
// ---------------------------------------------------------------------------------------------

struct WalkCase {
    int from;
    const char* tap;
    std::vector<int> segments;
    int to;  // -1: leaves for the seals
};

class MajakWalkMap : public MajakPlay, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(MajakWalkMap, FromStopToStop) {
    const WalkCase& c = GetParam();
    firstVisit();
    if (HasFatalFailure()) return;
    switch (c.from) {
        case 2: walkTo("P1", 2); break;
        case 3: standAtStop3(); break;
        case 5: walkTo("P5", 5); break;
        default: break;
    }
    if (HasFatalFailure()) return;
    clearRecords();
    tap(c.tap);
    EXPECT_TRUE(majak().skretJde());
    // Walk taps are ignored on the way.
    if (enabled("P2")) {
        tap("P2");
        EXPECT_EQ(segments(), std::vector<int>{c.segments.front()});
    }
    if (c.to >= 0) {
        ASSERT_TRUE(arrive(c.to)) << dump();
        EXPECT_EQ(next(), "<null>");
        EXPECT_EQ(cursorOfP1(), c.to == 2 ? "button" : "walk");
        for (const char* on : {"P1", "P2", "P4", "P6"}) EXPECT_TRUE(enabled(on)) << on;
        EXPECT_EQ(enabled("P0"), c.to != 0);
        EXPECT_EQ(enabled("Skrin"), c.to == 5);
    } else {
        ASSERT_TRUE(until("OdchodTuleni")) << dump();
        EXPECT_EQ(calls("zatmeni").back(), R"(zatmeni(true, 0.8, "Tuleni", "Majak", true))");
    }
    EXPECT_EQ(segments(), c.segments) << dump();
}

INSTANTIATE_TEST_SUITE_P(Majak, MajakWalkMap,
                         ::testing::Values(WalkCase{0, "P1", {4}, 2}, WalkCase{0, "P2", {4}, 2},
                                           WalkCase{0, "P5", {2}, 5}, WalkCase{0, "P4", {6}, -1},
                                           WalkCase{2, "P0", {5}, 0}, WalkCase{2, "P3", {5}, 0},
                                           WalkCase{2, "P5", {5, 2}, 5}, WalkCase{2, "P4", {5}, 0},
                                           WalkCase{3, "P0", {10}, 0}, WalkCase{3, "P2", {10, 4}, 2},
                                           WalkCase{3, "P5", {10, 2}, 5}, WalkCase{3, "P4", {10, 6}, -1},
                                           WalkCase{5, "P0", {3}, 0}, WalkCase{5, "P1", {3, 4}, 2},
                                           WalkCase{5, "P2", {3, 4}, 2}, WalkCase{5, "P4", {3, 6}, -1}),
                         // "FromStop3TapP5": the case in the test's name, not its bytes.
                         [](const ::testing::TestParamInfo<WalkCase>& info) {
                             return "FromStop" + std::to_string(info.param.from) + "Tap" + info.param.tap;
                         });

TEST_F(MajakPlay, WalkTapsThatDoNothing) {
    firstVisit();
    if (HasFatalFailure()) return;
    // Stop 0: "P0" and "P3" are off; a walk tap while walking is ignored.
    EXPECT_FALSE(enabled("P0"));
    EXPECT_FALSE(enabled("P3"));
    walkTo("P5", 5);
    clearRecords();
    tap("P5");  // already inside
    EXPECT_EQ(segments(), std::vector<int>{});
    EXPECT_FALSE(majak().skretJde());
    // A balloon tap while walking only stores the errand.
    tap("P0");
    ASSERT_TRUE(majak().skretJde());
    Global::instance().enableSensor("Balonek");
    tap("Balonek");
    EXPECT_EQ(next(), "BereBalon");
    ASSERT_TRUE(until("NaA")) << dump();
    EXPECT_EQ(gnome(), 8) << "at stop 0 he goes on to fetch the balloon";
    EXPECT_EQ(next(), "BereBalon");
}

// ---------------------------------------------------------------------------------------------
// The cupboard
// ---------------------------------------------------------------------------------------------

TEST_F(MajakPlay, CupboardOpensClosesAndAWalkTapOnlyClosesIt) {
    firstVisit();
    if (HasFatalFailure()) return;
    walkTo("P5", 5);
    clearRecords();
    openCupboard();
    EXPECT_TRUE(heard(R"(gotoAndStop("SkrinDvere", 1))")) << dump();
    EXPECT_TRUE(heard("weekFocusTo(0, 1.2492647915047304, 0.5298304375130831, 2)")) << dump();
    EXPECT_NEAR(majak().objSkrin->x(), 953, 0.5);
    EXPECT_NEAR(majak().objSkrin->scaleX(), 1.2, 0.01);
    EXPECT_NEAR(majak().objSkrin->alpha(), 1, 0.01);

    // "P1" with the cupboard open only closes it: no walk, no camera move.
    clearRecords();
    tap("P1");
    EXPECT_FALSE(majak().bSkrinOpen);
    EXPECT_EQ(segments(), std::vector<int>{});
    EXPECT_EQ(calls("weekFocusTo"), std::vector<std::string>{});
    EXPECT_TRUE(heard(R"(gotoAndStop("SkrinDvere", 2))")) << dump();
    for (const char* off : {"Konvice", "Kohoutek", "Rum", "Kafe", "Sul", "Oil", "Chilli"}) EXPECT_FALSE(enabled(off));
    advance(0.8);
    EXPECT_NEAR(majak().objSkrin->x(), 485, 0.5);
    EXPECT_NEAR(majak().objSkrin->alpha(), 0, 0.01);

    // "P0" at stop 5 with the cupboard open closes it and walks out.
    openCupboard();
    clearRecords();
    tap("P0");
    EXPECT_FALSE(majak().bSkrinOpen);
    EXPECT_EQ(segments(), std::vector<int>{3});
    EXPECT_TRUE(heard("weekFocusTo(0, -0.2097181749755157, 0.25490196078431354, 1)")) << dump();
}

TEST_F(MajakPlay, IngredientsPlayWhileTheKettleIsInTheCupboardOnly) {
    firstVisit();
    if (HasFatalFailure()) return;
    walkTo("P5", 5);
    openCupboard();
    tap("Rum");
    tap("Sul");
    EXPECT_EQ(majak().numSkrinAnims, 2);
    EXPECT_FALSE(enabled("Konvice"));
    ASSERT_TRUE(until("Sul")) << dump();
    EXPECT_TRUE(enabled("Rum") && enabled("Sul"));
    EXPECT_EQ(majak().numSkrinAnims, 0);
    EXPECT_TRUE(enabled("Konvice"));
    EXPECT_TRUE(majak().bBordel && majak().bVoda);

    dragDrop("Konvice", "Ohen");
    ASSERT_EQ(kettle(), 3);
    clearRecords();
    tap("Kafe");
    EXPECT_EQ(calls("rekniNevim").size(), 1u) << dump();
    EXPECT_FALSE(majak().bKafe);
    EXPECT_EQ(majak().numSkrinAnims, 0);
}

TEST_F(MajakPlay, ClosingTheCupboardDuringAKettleDragPutsTheKettleBack) {
    firstVisit();
    if (HasFatalFailure()) return;
    walkTo("P5", 5);
    openCupboard();
    clearRecords();
    const host::geom::Point at = press(71, "Konvice");
    touchAt(71, engine::events::TouchPhase::MOVED, host::geom::Point(at.x - 30, at.y + 40));
    ASSERT_TRUE(majak().animKonvice->parent() && majak().animKonvice->parent() != majak()._layerScene.get());
    EXPECT_EQ(kettle(), 2);
    EXPECT_FALSE(kettleImageVisible());
    EXPECT_TRUE(heard(R"(playSound("Majak/SkloVziti1", 1))")) << dump();
    EXPECT_TRUE(enabled("SkrinVnitrek") && enabled("NamornikKonev"));

    // A second finger taps the cupboard shut.
    tap("Skrin");
    EXPECT_FALSE(majak().bSkrinOpen);
    EXPECT_EQ(majak().animKonvice->parent(), majak()._layerScene.get()) << "the kettle is back in the scene";
    EXPECT_EQ(kettle(), 1);
    EXPECT_TRUE(kettleImageVisible());
    EXPECT_FALSE(enabled("SkrinVnitrek") || enabled("NamornikKonev"));
    EXPECT_EQ(majak().animKonvice->x(), 0);
    EXPECT_EQ(majak().animKonvice->scaleX(), 1);
    EXPECT_EQ(tables().konev, 1);

    // The first finger lifts: nothing is left to drop, and the kettle still works.
    touchAt(71, engine::events::TouchPhase::ENDED, at);
    EXPECT_EQ(majak().animKonvice->parent(), majak()._layerScene.get());
    openCupboard();
    dragDrop("Konvice", "Ohen");
    EXPECT_EQ(kettle(), 3);
    ASSERT_GT(majak().animKonvice->numChildren(), 0) << "the kettle keeps its boiling loop";
}

TEST_F(MajakPlay, ClosingTheCupboardDuringABalloonDragReturnsTheBalloon) {
    tables().balonek = 3;
    boot("Majak", "TuleniBalon");
    ASSERT_TRUE(until("NaA")) << dump();
    fadeEnd();
    press(81, "SkBalon");
    ASSERT_TRUE(enabled("Balonek2"));
    ASSERT_EQ(segment()->currentFrame(), 2);
    clearRecords();
    majak().closeSkrin();
    EXPECT_EQ(segment()->currentFrame(), 1) << "he holds the balloon again";
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{"rekniNevim(0)"});
    EXPECT_FALSE(enabled("Balonek2"));
    EXPECT_EQ(tables().balonek, 3);
    EXPECT_EQ(majak().animBalonek->currentFrame(), 3);
    touchAt(81, engine::events::TouchPhase::ENDED, centreOf("SkBalon"));
    EXPECT_TRUE(enabled("SkBalon")) << "he can still put it on";
    dragDrop("SkBalon", "Pumpa");
    EXPECT_EQ(tables().balonek, 2);
}

// ---------------------------------------------------------------------------------------------
// Drops
// ---------------------------------------------------------------------------------------------

TEST_F(MajakPlay, KettleDrops) {
    firstVisit();
    if (HasFatalFailure()) return;
    walkTo("P5", 5);
    openCupboard();

    // Missed, from the cupboard: back into it, with the sound.
    clearRecords();
    dragMiss("Konvice");
    EXPECT_EQ(kettle(), 1);
    EXPECT_TRUE(kettleImageVisible());
    EXPECT_TRUE(heard(R"(playSound("Majak/FlaskaPolozeni1E25", 1))")) << dump();
    EXPECT_FALSE(enabled("SkrinVnitrek") || enabled("NamornikKonev"));
    EXPECT_FALSE(majak().dragging());

    // On the sailor while he does not lean back: an ordinary miss.
    clearRecords();
    dragDrop("Konvice", "NamornikKonev");
    EXPECT_EQ(kettle(), 1);
    EXPECT_FALSE(tables().napity);
    EXPECT_TRUE(heard(R"(playSound("Majak/FlaskaPolozeni1E25", 1))")) << dump();

    // Onto the fire, empty: the boiling loop waits.
    dragDrop("Konvice", "Ohen");
    EXPECT_EQ(kettle(), 3);
    EXPECT_EQ(tables().konev, 3);
    auto* boil = dynamic_cast<display::TimelineMovie*>(majak().animKonvice->getChildAt(0));
    ASSERT_TRUE(boil);
    EXPECT_FALSE(boil->isPlaying());
    clearRecords();
    tapAt("Ohen", 74, 90);  // beside the kettle
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{"rekniNevim(2)"});

    // Missed, from the fire: back onto it, silently.
    clearRecords();
    dragMiss("OhenKonev");
    EXPECT_EQ(kettle(), 3);
    EXPECT_EQ(majakSounds(), std::vector<std::string>{});

    // A tap on the kettle image while the kettle is out is refused.
    clearRecords();
    Global::instance().enableSensor("Konvice");
    press(61, "Konvice");
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{"rekniNevim(0)"});
    EXPECT_FALSE(majak().dragging());
    touchAt(61, engine::events::TouchPhase::ENDED, centreOf("Konvice"));

    // From the fire back into the cupboard.
    clearRecords();
    dragDrop("OhenKonev", "SkrinVnitrek");
    EXPECT_EQ(kettle(), 1);
    EXPECT_EQ(tables().konev, 1);
    EXPECT_TRUE(enabled("Konvice"));
    EXPECT_TRUE(kettleImageVisible());

    // Empty onto the sailor while he leans back: he does not drink, the kettle returns quietly.
    majak().bZaklon = true;
    clearRecords();
    dragDrop("Konvice", "NamornikKonev");
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{"rekniNevim(0)"});
    EXPECT_EQ(majakSounds(), std::vector<std::string>{R"(playSound("Majak/SkloVziti1", 1))"});
    EXPECT_EQ(kettle(), 1);
    EXPECT_FALSE(tables().napity);
}

TEST_F(MajakPlay, BalloonDrops) {
    tables().balonek = 3;
    boot("Majak", "TuleniBalon");
    ASSERT_TRUE(until("NaA")) << dump();
    fadeEnd();

    // Dropped beside the stand: he takes it back and refuses.
    clearRecords();
    dragMiss("SkBalon");
    EXPECT_EQ(segment()->currentFrame(), 1);
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{"rekniNevim(0)"});
    EXPECT_FALSE(enabled("Balonek2"));
    EXPECT_TRUE(enabled("SkBalon"));
    EXPECT_EQ(tables().balonek, 3);
    EXPECT_FALSE(majak().dragging());

    // Onto the stand itself.
    advance(0.6);
    clearRecords();
    dragDrop("SkBalon", "Balonek");
    EXPECT_EQ(tables().balonek, 2);
    EXPECT_EQ(majak().animBalonek->currentFrame(), 2);
    EXPECT_EQ(majak().skretPozice, 0);
    EXPECT_FALSE(enabled("SkBalon"));
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{});

    // The stand now refuses another balloon; the pump inflates this one.
    clearRecords();
    tap("Balonek");
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{"rekniNevim(0)"});
}

// ---------------------------------------------------------------------------------------------
// Labels
// ---------------------------------------------------------------------------------------------

// "Domluvil" with the boat fuelled while the gnome stands away from stop 0: the sailor waits while
// the gnome walks down, then both go aboard as after a tap on the sailor.
class MajakSailorGetsUp : public MajakPlay, public ::testing::WithParamInterface<int> {};

TEST_P(MajakSailorGetsUp, AndTheDepartureStillCompletes) {
    const int stop = GetParam();
    firstVisit();
    if (HasFatalFailure()) return;
    if (stop == 5) walkTo("P5", 5);
    if (stop == 2) walkTo("P1", 2);
    if (stop == 3) standAtStop3();
    if (HasFatalFailure()) return;
    // He was told the boat is not ready; it was fuelled while he talked.
    majak().animNamornik->gotoAndStop(6);
    tables().natankoval = true;
    clearRecords();
    ASSERT_TRUE(until("Domluvil")) << dump();
    EXPECT_EQ(majak().animNamornik->currentFrame(), 7);
    ASSERT_TRUE(until("Vstal")) << dump();
    EXPECT_TRUE(majak().bCekaNaOdchod);
    EXPECT_EQ(next(), "DKon");
    EXPECT_EQ(enabledSensors(), std::vector<std::string>{});
    EXPECT_EQ(segments(), std::vector<int>{stop == 2 ? 5 : stop == 3 ? 10 : 3});
    ASSERT_TRUE(until("NaA")) << dump();
    EXPECT_EQ(majak().animNamornik->currentFrame(), 8);
    EXPECT_FALSE(majak().bCekaNaOdchod);
    EXPECT_EQ(gnome(), 15);
    ASSERT_TRUE(until("OdletPryc")) << dump();
    EXPECT_EQ(calls("zatmeni").back(), R"(zatmeni(true, 0.8, "Konec", "Majak", true))");
    EXPECT_TRUE(majak().animSkret->visible()) << "he boards as from stop 0, walking";
    EXPECT_EQ(majak().iNastup, 2) << "gnome and dog, counted once each";
}

INSTANTIATE_TEST_SUITE_P(Majak, MajakSailorGetsUp, ::testing::Values(5, 3, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "AtStop" + std::to_string(info.param);
                         });

TEST_F(MajakPlay, TheSailorGettingUpWhileTheGnomeWalksToTheBoatWaitsAndTheyBoardThere) {
    firstVisit();
    if (HasFatalFailure()) return;
    tables().natankoval = true;
    tap("P1");
    ASSERT_TRUE(majak().skretJde());
    majak().animNamornik->gotoAndStop(7);
    clearRecords();
    ASSERT_TRUE(until("Vstal")) << dump();
    EXPECT_TRUE(majak().bCekaNaOdchod);
    EXPECT_EQ(majak().animNamornik->currentFrame(), 7);
    ASSERT_TRUE(until("NaB")) << dump();
    EXPECT_EQ(majak().skretPozice, 2);
    EXPECT_EQ(majak().animNamornik->currentFrame(), 8);
    EXPECT_EQ(enabledSensors(), std::vector<std::string>{});
    ASSERT_TRUE(until("NamNaLod")) << dump();
    EXPECT_EQ(majak().animLod->currentFrame(), 5);
    EXPECT_FALSE(majak().animSkret->visible());
    ASSERT_TRUE(until("OdletPryc")) << dump();
    EXPECT_EQ(majak().iNastup, 2);
    EXPECT_EQ(calls("zatmeni").back(), R"(zatmeni(true, 0.8, "Konec", "Majak", true))");
}

TEST_F(MajakPlay, TheSailorGettingUpAtStop0WalksTheGnomeToTheBoatAtOnce) {
    firstVisit();
    if (HasFatalFailure()) return;
    majak().animNamornik->gotoAndStop(6);
    tables().natankoval = true;
    clearRecords();
    ASSERT_TRUE(until("Vstal")) << dump();
    EXPECT_FALSE(majak().bCekaNaOdchod);
    EXPECT_EQ(majak().animNamornik->currentFrame(), 8);
    EXPECT_EQ(segments(), std::vector<int>{15});
}

TEST_F(MajakPlay, ASecondBoilStopsTheFirstBubbling) {
    firstVisit();
    if (HasFatalFailure()) return;
    walkTo("P5", 5);
    openCupboard();
    tap("Kohoutek");
    ASSERT_TRUE(until("Kohoutek")) << dump();
    dragDrop("Konvice", "Ohen");
    ASSERT_TRUE(until("Vari")) << dump();
    auto first1 = majak().sndBub1, first2 = majak().sndBub2;
    ASSERT_TRUE(first1 && first2 && first1->playing());
    display::TimelineMovie* boil = dynamic_cast<display::TimelineMovie*>(majak().animKonvice->getChildAt(0));
    majak().onAnimLabel(boil, "Vari");
    ASSERT_TRUE(majak().sndBub1 && majak().sndBub1 != first1);
    advance(1.0);
    EXPECT_FALSE(first1->playing());
    EXPECT_FALSE(first2->playing());
    EXPECT_TRUE(majak().sndBub1->playing());
    // Leaving the scene stops the last two.
    auto last = majak().sndBub2;
    Global::instance().unloadScene();
    advance(1.0);
    EXPECT_FALSE(last->playing());
}

TEST_F(MajakPlay, ABoardingScriptThatDisposesItselfLeavesEverythingSound) {
    firstVisit();
    if (HasFatalFailure()) return;
    majak().animNamornik->gotoAndStop(8);
    auto* script = dynamic_cast<display::TimelineMovie*>(majak().animNamornik->getChildAt(1));
    ASSERT_TRUE(script);
    lang::Ref<display::TimelineMovie> watch(script);
    clearRecords();
    ASSERT_TRUE(until("NZaKryt")) << dump();
    EXPECT_FALSE(watch->parent());
    EXPECT_EQ(majak().animNamornik->numChildren(), 2) << "his own picture and the boarding script stay";
    EXPECT_TRUE(heard(R"(gotoAndPlay("Namornik", 2))")) << dump();
    advance(0.5);  // the disposed script never runs again
    EXPECT_FALSE(watch->isPlaying());
}

TEST_F(MajakPlay, SailorAndPumpLabelsWithoutTheirConditions) {
    firstVisit();
    if (HasFatalFailure()) return;
    Majak& m = majak();
    // "ZaklonTest" without a drink changes nothing.
    m.bKafe = true;
    m.onAnimLabel(nullptr, "ZaklonTest");
    EXPECT_TRUE(m.bKafe);
    EXPECT_EQ(m.animNamornik->currentFrame(), 1);
    // "Dmych1" without charges: the hose puffs, the count stays at 0.
    clearRecords();
    m.onAnimLabel(nullptr, "Dmych1");
    EXPECT_EQ(tables().nasaty, 0);
    EXPECT_EQ(m.animHadice->currentFrame(), 1);
    EXPECT_TRUE(dynamic_cast<display::TimelineMovie*>(m.animHadice->getChildAt(0))->isPlaying());
    // "Nafuka" without a balloon: one don't-know line 1.05 to 2.05 s later.
    m.onAnimLabel(nullptr, "Nafuka");
    advance(1.0);
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{});
    advance(1.1);
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{"rekniNevim(2)"});
    // "NaB" from a movie that is not the gnome's only stops it.
    display::TimelineMovie* dog = dynamic_cast<display::TimelineMovie*>(m.animPes->getChildAt(0));
    m.onAnimLabel(dog, "NaB");
    EXPECT_EQ(m.skretPozice, 0);
    // Boarding: the second one moves the boat to 6.
    m.onAnimLabel(nullptr, "PesVLodi");
    EXPECT_EQ(m.animLod->currentFrame(), 1);
    m.onAnimLabel(nullptr, "SVLodi");
    EXPECT_EQ(m.animLod->currentFrame(), 6);
}

}  // namespace
