// The seals played on the synthetic level set: both arrivals to both exits, the balloon put on,
// pumped up and handed to the gnome, the pitchfork brought down and the feeding at the trough
// with a seeded random source, the drops that miss, and the tables the scene leaves for the
// lighthouse.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kelpmoor2.h"
#include "States.h"
#include "core/Global.h"
#include "display/TimelineMovie.h"
#include "engine/core/Engine.h"
#include "engine/events/TouchProcessor.h"
#include "lang/Number.h"
#include "lang/Random.h"
#include "scenes/Tuleni.h"
#include "support/Playthrough.h"

namespace {

using Names = std::vector<std::string>;

struct Tables {
    std::int32_t tuleniBalonek = 1;
    std::int32_t majakBalonek = 3;
    std::int32_t vidle = 1;
    std::int32_t fukNavic = 0;
};

class TuleniPlay : public km2test::Playthrough {
protected:
    scenes::Tuleni& tuleni() { return *scene<scenes::Tuleni>(); }

    // Starts the seals with the tables as the lighthouse (or a save) leaves them. The lighthouse
    // only stands in, so that what arrives there is what this scene left.
    void start(const std::string& arrival, Tables tables = {}) {
        game::Kelpmoor2::registerScene("Majak", [] { return lang::make<scenes::Scene>("Majak"); });
        game::States::Tuleni->balonek = tables.tuleniBalonek;
        game::States::Tuleni->vidle = tables.vidle;
        game::States::Tuleni->fukNavic = tables.fukNavic;
        game::States::Majak->balonek = tables.majakBalonek;
        boot("Tuleni", arrival);
        ASSERT_TRUE(scene<scenes::Tuleni>());
        // The whole artwork on the stage, so that every spot can be touched.
        tuleni().focusTo(0, 0, 0, false, false, false);
    }
    void standing() {
        ASSERT_TRUE(until("Stoji")) << dump();
        EXPECT_EQ(tuleni().skretPozice, scenes::Tuleni::pozStoji);
    }
    display::TimelineMovie* firstChild(const lang::Ref<display::TimelineMovie>& movie) {
        return movie && movie->numChildren() > 0 ? dynamic_cast<display::TimelineMovie*>(movie->getChildAt(0))
                                                 : nullptr;
    }
    // A seal that was played to eat: on its way or stopped at its meal.
    bool eats(const lang::Ref<display::TimelineMovie>& seal) { return seal->isPlaying() || seal->currentFrame() > 1; }
    // Whether a timeline raised the label since the records were last cleared.
    bool heardLabel(const std::string& label) {
        const std::string suffix = ", \"" + label + "\")";
        for (const std::string& line : calls("label")) {
            if (line.size() >= suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
                return true;
        }
        return false;
    }
    void emit(const lang::Ref<display::TimelineMovie>& movie, const std::string& label) {
        core::Global::onGlobalAnimLabel(movie.get(), label);
    }

    // The right controller swings the pipe one step on.
    void pipeRight(std::int32_t to) {
        tap("OvladacR");
        ASSERT_TRUE(until("Trubka")) << dump();
        ASSERT_EQ(frameOf(tuleni().animTrubka), to);
    }
    // Waits for a bubble the pipe catches and blows it into the balloon with one pump stroke.
    void catchAndPump() {
        for (int tries = 0; tries < 6 && !tuleni().nasataBublina; ++tries) ASSERT_TRUE(until("TestChycena")) << dump();
        ASSERT_TRUE(tuleni().nasataBublina) << "no bubble caught";
        ASSERT_TRUE(enabled("Pumpa"));
        tap("Pumpa");
        EXPECT_FALSE(enabled("Pumpa")) << "the pump is busy";
        ASSERT_TRUE(until("Tlac")) << dump();
        EXPECT_FALSE(tuleni().nasataBublina) << "the catch is used up";
        ASSERT_TRUE(until("Tlacil")) << dump();
        EXPECT_TRUE(enabled("Pumpa"));
    }
    // From a limp balloon on the chimney (frame 3) to the stage "f3", with the pipe on 2.
    void inflate() {
        ASSERT_EQ(frameOf(tuleni().animBalonek), 3);
        catchAndPump();
        EXPECT_EQ(frameOf(tuleni().animBalonek), 4);
        for (const char* stage : {"f1", "f2", "f3"}) {
            catchAndPump();
            ASSERT_TRUE(until(stage)) << dump();
            EXPECT_EQ(tuleni().balonekStav, stage);
        }
        EXPECT_EQ(game::States::Tuleni->balonek, 6);
        EXPECT_GE(firstChild(tuleni().animBalonek)->currentFrame(), 31);
    }
    void expectTables(std::int32_t tuleniBalonek, std::int32_t majakBalonek, std::int32_t vidle,
                      std::int32_t fukNavic) {
        EXPECT_EQ(game::States::Tuleni->balonek, tuleniBalonek);
        EXPECT_EQ(game::States::Majak->balonek, majakBalonek);
        EXPECT_EQ(game::States::Tuleni->vidle, vidle);
        EXPECT_EQ(game::States::Tuleni->fukNavic, fukNavic);
    }
    // The exit fade and the lighthouse starting with the arrival position.
    void leavesFor(const std::string& exitLabel, const std::string& position) {
        ASSERT_TRUE(until(exitLabel)) << dump();
        EXPECT_EQ(calls("zatmeni").back(), "zatmeni(true, 0.8, \"Majak\", \"" + position + "\", true)");
        ASSERT_TRUE(untilScene("Majak")) << dump();
        EXPECT_TRUE(heard("startScene(\"Majak\", \"" + position + "\")")) << dump();
    }
};

// ---------------------------------------------------------------------------------------------
// Arrivals, the main path and the exits
// ---------------------------------------------------------------------------------------------

TEST_F(TuleniPlay, FromTheLighthouseTheBalloonIsPutOnPumpedUpAndTakenBackFromTheBarrel) {
    start("Majak", {.tuleniBalonek = 1, .majakBalonek = 3});
    if (HasFatalFailure()) return;
    game::States::Majak->natankoval = true;  // what the lighthouse did stays
    EXPECT_TRUE(heard(R"(playAtmoLoop("Tuleni/Tulenimjuzik", 1, 3))")) << dump();
    EXPECT_TRUE(heard("zatmeni(false, 0.6, null, null, false)")) << dump();
    EXPECT_TRUE(heard("focusTo(0, 0, 0.25490196078431365, false, false, false)")) << dump();
    EXPECT_TRUE(calls("addAchievement").empty()) << "only when the balloon is on";
    EXPECT_EQ(enabledSensors(), Names{}) << "only the background until the gnome stands";
    EXPECT_EQ(frameOf(tuleni().animBalonek), 1);
    EXPECT_EQ(frameOf(tuleni().animVidle), 1);
    EXPECT_EQ(frameOf(tuleni().animTulen3), 2);
    EXPECT_FALSE(tuleni().animTulen5A->visible());
    EXPECT_FALSE(tuleni().animTulen5B->visible());
    EXPECT_TRUE(tuleni().balonekStav.isNull());

    standing();
    EXPECT_EQ(enabledSensors(), (Names{"P1", "P3", "P4", "OvladacL", "OvladacR", "Koryto", "Pumpa", "Kominek", "Vidle",
                                       "Tulen", "Steblo"}));

    // The chimney: the gnome puts the limp balloon on; the achievement comes with it.
    tap("Kominek");
    EXPECT_EQ(frameOf(tuleni().animSkret), 2);
    EXPECT_EQ(tuleni().skretPozice, scenes::Tuleni::pozNasazuje);
    EXPECT_EQ(enabledSensors(), (Names{"OvladacL", "OvladacR", "Pumpa"}));
    ASSERT_TRUE(until("Nasazuje")) << dump();
    EXPECT_EQ(frameOf(tuleni().animBalonek), 2);
    EXPECT_EQ(game::States::Tuleni->balonek, 3);
    ASSERT_TRUE(until("Nasazeny")) << dump();
    EXPECT_EQ(frameOf(tuleni().animBalonek), 3);
    EXPECT_EQ(calls("addAchievement"), Names{R"(addAchievement("Tuleni"))"});
    EXPECT_EQ(game::States::resumeLevel, 11);
    ASSERT_TRUE(until("Nasadil")) << dump();
    EXPECT_EQ(tuleni().skretPozice, scenes::Tuleni::pozStoji);
    EXPECT_FALSE(enabled("Kominek")) << "the balloon is on";

    pipeRight(2);
    EXPECT_EQ(frameOf(tuleni().animOvladacR), 3);
    inflate();
    if (HasFatalFailure()) return;

    // Up onto the barrel: the balloon can be lifted now.
    tap("P1");
    EXPECT_EQ(frameOf(tuleni().animSkret), 3);
    EXPECT_EQ(enabledSensors(), Names{});
    ASSERT_TRUE(until("Sud")) << dump();
    EXPECT_EQ(tuleni().skretPozice, scenes::Tuleni::pozSud);
    EXPECT_TRUE(enabled("Balonek"));
    EXPECT_FALSE(enabled("P1"));

    clearRecords();
    drag("Balonek", "SkretSud");
    EXPECT_TRUE(heard(R"(playSound("Tuleni/BalonSundani", 1))")) << dump();
    EXPECT_EQ(frameOf(tuleni().animSkret), 9);
    EXPECT_EQ(frameOf(tuleni().animBalonek), 1);
    EXPECT_TRUE(tuleni().animVidle->visible());
    EXPECT_TRUE(tuleni().balonekStav.isNull());
    EXPECT_FALSE(tuleni().balloonLifted());
    EXPECT_EQ(enabledSensors(), Names{});
    EXPECT_EQ(game::States::Tuleni->balonek, 1);

    leavesFor("OdchodBal", "TuleniBalon");
    expectTables(1, 3, 1, 0);
    EXPECT_TRUE(game::States::Majak->natankoval);
}

TEST_F(TuleniPlay, DuringADragOnlyTheGnomesDropTargetAndTheBalloonAreOn) {
    start("Majak", {.tuleniBalonek = 6});
    if (HasFatalFailure()) return;
    EXPECT_EQ(frameOf(tuleni().animBalonek), 6);
    EXPECT_EQ(tuleni().balonekStav, "f3") << "inflated on an earlier visit: draggable at once";
    standing();
    EXPECT_TRUE(enabled("Balonek"));

    // The finger goes down on the balloon and stays there.
    const host::geom::Point at = centreOf("Balonek");
    engine::core::Engine::current()->touchProcessor()->enqueue(90, "began", at.x, at.y);
    advance(1.0 / 60);
    ASSERT_TRUE(tuleni().balloonLifted());
    EXPECT_EQ(frameOf(tuleni().animBalonek), 1);
    EXPECT_EQ(enabledSensors(), (Names{"Balonek", "SkretDole"}));
    // The gnome's position changes nothing while the balloon hangs on the finger.
    tuleni().updateSensors(scenes::Tuleni::pozSud);
    EXPECT_EQ(tuleni().skretPozice, scenes::Tuleni::pozStoji);
    EXPECT_EQ(enabledSensors(), (Names{"Balonek", "SkretDole"}));
    engine::core::Engine::current()->touchProcessor()->enqueue(90, "ended", at.x, at.y);
    advance(1.0 / 60);
    EXPECT_FALSE(tuleni().balloonLifted());
}

TEST_F(TuleniPlay, FromASaveTheBalloonIsPumpedUpAndHandedToTheStandingGnome) {
    game::States::Majak->natankoval = true;
    game::States::Majak->konev = 3;
    start("", {.tuleniBalonek = 6, .majakBalonek = 2, .vidle = 2, .fukNavic = 4});
    if (HasFatalFailure()) return;
    // Both tables afresh, the balloon on the chimney and with the gnome.
    expectTables(3, 3, 1, 0);
    EXPECT_FALSE(game::States::Majak->natankoval);
    EXPECT_EQ(game::States::Majak->konev, 1);
    EXPECT_EQ(frameOf(tuleni().animBalonek), 3);
    EXPECT_EQ(frameOf(tuleni().animVidle), 1);
    EXPECT_TRUE(tuleni().balonekStav.isNull());
    standing();
    EXPECT_FALSE(enabled("Kominek"));

    pipeRight(2);
    inflate();
    if (HasFatalFailure()) return;
    EXPECT_FALSE(enabled("Balonek")) << "the sensors change when the gnome arrives somewhere";

    // Up onto the barrel and down again: standing, he can be handed the balloon.
    tap("P1");
    ASSERT_TRUE(until("Sud")) << dump();
    EXPECT_TRUE(enabled("P0"));
    tap("P0");
    EXPECT_EQ(frameOf(tuleni().animSkret), 5);
    EXPECT_EQ(enabledSensors(), Names{});
    ASSERT_TRUE(until("Seskocil")) << dump();
    EXPECT_EQ(tuleni().skretPozice, scenes::Tuleni::pozStoji);
    EXPECT_TRUE(enabled("Balonek"));
    drag("Balonek", "SkretDole");
    EXPECT_EQ(frameOf(tuleni().animSkret), 9);
    EXPECT_GE(firstChild(tuleni().animSkret)->currentFrame(), 27) << "he takes it below";
    EXPECT_EQ(enabledSensors(), Names{});
    leavesFor("OdchodBal", "TuleniBalon");
    expectTables(1, 3, 1, 0);
}

// The walk to the right edge leaves without the balloon, from either arrival; the tables go to
// the lighthouse as they are.
struct WalkOff {
    const char* arrival;
    Tables before;
    Tables after;
};

class TuleniWalkOff : public TuleniPlay, public ::testing::WithParamInterface<WalkOff> {};

TEST_P(TuleniWalkOff, TheWalkOffTheRightEdgeReturnsToTheLighthouse) {
    const WalkOff& c = GetParam();
    start(c.arrival, c.before);
    if (HasFatalFailure()) return;
    standing();
    EXPECT_EQ(frameOf(tuleni().animVidle), c.after.vidle);
    tap("P4");
    EXPECT_EQ(calls("rekniNevim").back(), "rekniNevim(0)") << "no way there";
    tap("P3");
    EXPECT_EQ(frameOf(tuleni().animSkret), 8);
    EXPECT_EQ(enabledSensors(), Names{});
    leavesFor("Odchod", "Tuleni");
    expectTables(c.after.tuleniBalonek, c.after.majakBalonek, c.after.vidle, c.after.fukNavic);
}

INSTANTIATE_TEST_SUITE_P(
    Tuleni, TuleniWalkOff,
    ::testing::Values(WalkOff{"Majak", {.tuleniBalonek = 1, .majakBalonek = 3, .vidle = 2, .fukNavic = 2}, {1, 3, 2, 2}},
                      WalkOff{"Majak", {.tuleniBalonek = 6, .majakBalonek = 1}, {6, 1, 1, 0}},
                      WalkOff{"", {.tuleniBalonek = 1, .majakBalonek = 1, .vidle = 2, .fukNavic = 5}, {3, 3, 1, 0}}),
    // "FromMajakBalloons6And1": the arrival and the two balloon tables before the walk.
    [](const ::testing::TestParamInfo<WalkOff>& info) {
        const WalkOff& c = info.param;
        return (*c.arrival ? std::string("From") + c.arrival : std::string("NoArrival")) + "Balloons" +
               std::to_string(c.before.tuleniBalonek) + "And" + std::to_string(c.before.majakBalonek);
    });

// ---------------------------------------------------------------------------------------------
// The pitchfork and the feeding
// ---------------------------------------------------------------------------------------------

TEST_F(TuleniPlay, TheStalkMakesTheSealSneezeThePitchforkFallsAndTheSealsAreFedInTurn) {
    seed(28);
    start("Majak");
    if (HasFatalFailure()) return;
    standing();
    tap("Vidle");
    EXPECT_EQ(calls("rekniNevim").back(), "rekniNevim(3)") << "out of reach";

    // The stalk: held at position 2, where the walks are refused.
    tap("Steblo");
    EXPECT_EQ(frameOf(tuleni().animSkret), 6);
    EXPECT_FALSE(tuleni().animSteblo->visible());
    ASSERT_TRUE(until("DrziSteblo")) << dump();
    EXPECT_EQ(tuleni().skretPozice, scenes::Tuleni::pozSteblo);
    EXPECT_FALSE(enabled("P0"));
    EXPECT_FALSE(enabled("Steblo"));
    advance(0.6);
    tap("P1");
    EXPECT_EQ(calls("rekniNevim").back(), "rekniNevim(0)");
    EXPECT_EQ(frameOf(tuleni().animSkret), 6);

    // The seal is tickled, sneezes, and the pitchfork falls by the barrel.
    tap("Tulen");
    EXPECT_EQ(frameOf(tuleni().animSkret), 7);
    ASSERT_TRUE(until("PodVidlakem")) << dump();
    EXPECT_FALSE(tuleni().animSkret->visible());
    EXPECT_EQ(frameOf(tuleni().animSkret2), 2);
    ASSERT_TRUE(until("Simra")) << dump();
    EXPECT_TRUE(tuleni().bKychne);
    ASSERT_TRUE(until("PauzaKych")) << dump();
    EXPECT_FALSE(firstChild(tuleni().animSkret2)->isPlaying());
    // The itching seal sneezes at its next check and the figure goes on.
    ASSERT_TRUE(until("ResumeKych")) << dump();
    EXPECT_EQ(frameOf(tuleni().animTulen4), 2);
    EXPECT_FALSE(tuleni().bKychne);
    ASSERT_TRUE(until("TestVidle")) << dump();
    ASSERT_TRUE(until("VidleDole")) << dump();
    EXPECT_EQ(game::States::Tuleni->vidle, 2);
    EXPECT_EQ(frameOf(tuleni().animVidle), 2);
    ASSERT_TRUE(until("Dosimral")) << dump();
    EXPECT_TRUE(tuleni().animSkret->visible());
    EXPECT_EQ(frameOf(tuleni().animSkret2), 1);
    ASSERT_TRUE(until("VratilSteblo")) << dump();
    EXPECT_TRUE(tuleni().animSteblo->visible());
    EXPECT_EQ(tuleni().skretPozice, scenes::Tuleni::pozStoji);
    EXPECT_TRUE(enabled("VidleSud"));
    EXPECT_FALSE(enabled("Vidle"));

    // To the barrel with the pitchfork: the sensors of the shovelling, recorded as the barrel.
    tap("VidleSud");
    EXPECT_EQ(tuleni().nextAnim, "Vidle");
    ASSERT_TRUE(until("Sud")) << dump();
    EXPECT_EQ(frameOf(tuleni().animSkret), 4);
    EXPECT_FALSE(tuleni().animVidle->visible());
    EXPECT_EQ(tuleni().skretPozice, scenes::Tuleni::pozSud);
    EXPECT_EQ(enabledSensors(), (Names{"OvladacL", "OvladacR", "Pumpa"}));

    // Every shovelful feeds a seal: never the one fed last; seal 5 on its way keeps it due.
    std::vector<std::int32_t> picks;
    std::int32_t last = tuleni().posledniKrmeni;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(until("Hnuj1")) << dump();
        const std::int32_t pick = tuleni().posledniKrmeni;
        if (tuleni().bKrmeni) {
            EXPECT_EQ(pick, last) << "seal 5 was still out: nothing changed";
        } else {
            EXPECT_NE(pick, last);
            const bool fed = pick == 1   ? eats(tuleni().animTulen1)
                             : pick == 2 ? eats(tuleni().animTulen2)
                                         : tuleni().animTulen5A->visible();
            EXPECT_TRUE(fed) << "seal " << pick;
            picks.push_back(pick);
        }
        last = pick;
        ASSERT_TRUE(until("Sud")) << dump();
        EXPECT_EQ(tuleni().skretPozice, scenes::Tuleni::pozSud);
        EXPECT_TRUE(enabled("Koryto"));
        // The trough is the pitchfork's other handle once it lies down there.
        tap(round % 2 == 0 ? "Koryto" : "VidleSud");
        EXPECT_EQ(tuleni().skretPozice, scenes::Tuleni::pozKyda);
        EXPECT_TRUE(firstChild(tuleni().animSkret)->isPlaying());
    }
    EXPECT_GE(picks.size(), 5u);
}

TEST_F(TuleniPlay, AFeedingNeverRepeatsASealAndWaitsForSealFiveOnItsWay) {
    start("Majak");
    if (HasFatalFailure()) return;
    auto& seals = tuleni();

    // Seal 5 is drawn (below 0.333) while its leaving movie still shows: nothing changes.
    static double source = 0.1;
    lang::setRandomSource([] { return source; });
    seals.bKrmeni = true;
    seals.posledniKrmeni = 1;
    seals.animTulen5B->setVisible(true);
    seals.tulenKrmeni();
    EXPECT_TRUE(seals.bKrmeni);
    EXPECT_EQ(seals.posledniKrmeni, 1);
    EXPECT_FALSE(seals.animTulen5A->visible());
    EXPECT_FALSE(seals.animTulen1->isPlaying());

    // A retry label tries again once seal 5 is back.
    seals.animTulen5B->setVisible(false);
    emit(seals.animTulen3, "TestZradloL");
    EXPECT_FALSE(seals.bKrmeni);
    EXPECT_EQ(seals.posledniKrmeni, 3);
    EXPECT_TRUE(seals.animTulen5A->visible());
    EXPECT_TRUE(seals.animTulen5A->isPlaying());

    // A source stuck on the seal of the last feeding cannot hold the game: another seal eats.
    seals.animTulen5A->setVisible(false);
    seals.bKrmeni = true;
    seals.tulenKrmeni();
    EXPECT_FALSE(seals.bKrmeni);
    EXPECT_NE(seals.posledniKrmeni, 3);

    // Not due: nothing.
    source = 0.9;
    const std::int32_t before = seals.posledniKrmeni;
    seals.tulenKrmeni();
    EXPECT_EQ(seals.posledniKrmeni, before);
}

// ---------------------------------------------------------------------------------------------
// The pump, the pipe and the balloon's drops
// ---------------------------------------------------------------------------------------------

TEST_F(TuleniPlay, PumpStrokesByTheBalloonsFrameAndTheHintArrow) {
    start("Majak", {.tuleniBalonek = 1, .majakBalonek = 1});
    if (HasFatalFailure()) return;
    standing();
    auto& seals = tuleni();

    // Without a caught bubble the pump's labels do nothing.
    for (const char* label : {"Nasos", "Nasata", "Tlac"}) emit(seals.animPumpa, label);
    EXPECT_EQ(frameOf(seals.animBalonek), 1);
    EXPECT_EQ(frameOf(seals.animPrd1), 1);

    // A bubble from the wrong place is not caught; the right one is, and is sucked in.
    pipeRight(2);
    emit(lang::Ref<display::TimelineMovie>(firstChild(seals.animPrd2)), "TestChycena");
    EXPECT_FALSE(seals.nasataBublina);
    emit(lang::Ref<display::TimelineMovie>(firstChild(seals.animPrd1)), "TestChycena");
    ASSERT_EQ(seals.nasataBublina.get(), seals.animPrd1.get());
    EXPECT_EQ(frameOf(seals.animPrd1), 2);
    emit(seals.animPumpa, "Nasos");
    EXPECT_EQ(frameOf(seals.animPrd1), 3);
    emit(seals.animPumpa, "Nasata");
    EXPECT_EQ(frameOf(seals.animPrd1), 1);

    // A stroke into the bare chimney blows out ("Fuk") and the gnome wonders 0.7 to 1.7 s later.
    clearRecords();
    emit(seals.animPumpa, "Tlac");
    EXPECT_EQ(frameOf(seals.animBalonek), 5);
    EXPECT_FALSE(seals.nasataBublina);
    EXPECT_EQ(game::States::Tuleni->fukNavic, 0);
    EXPECT_EQ(frameOf(seals.animSipka), 1) << "no hint yet";
    EXPECT_EQ(seals.pendingTimers(), 1u);
    advance(0.65);
    EXPECT_TRUE(calls("rekniNevim").empty());
    advance(1.1);
    EXPECT_EQ(calls("rekniNevim"), Names{"rekniNevim(2)"});
    EXPECT_TRUE(heardLabel("Fuk")) << dump();
    EXPECT_EQ(frameOf(seals.animBalonek), 1);

    // On the inflated balloon a stroke is too many: the counter grows and the arrow points at
    // the controllers.
    seals.animBalonek->gotoAndStop(4);
    game::States::Tuleni->balonek = 6;
    seals.nasataBublina = seals.animPrd1;
    clearRecords();
    emit(seals.animPumpa, "Tlac");
    EXPECT_EQ(game::States::Tuleni->fukNavic, 1);
    EXPECT_TRUE(seals.bSipka);
    EXPECT_TRUE(seals.animSipka->isPlaying());
    EXPECT_EQ(calls("weekFocusTo"), Names{"weekFocusTo(0, 0.7367058732459554, " + lang::str(seals.zoomFactor) + ", 3)"});
    ASSERT_TRUE(until("TestSipka")) << dump();
    EXPECT_EQ(frameOf(seals.animSipka), 2) << "it blinks on while it may";
    seals.bSipka = false;
    ASSERT_TRUE(until("TestSipka")) << dump();
    EXPECT_EQ(frameOf(seals.animSipka), 1);

    // Any other frame: the counter grows, the gnome wonders after 2 s.
    seals.animBalonek->gotoAndStop(6);
    seals.nasataBublina = seals.animPrd1;
    clearRecords();
    emit(seals.animPumpa, "Tlac");
    EXPECT_EQ(game::States::Tuleni->fukNavic, 2);
    advance(1.9);
    EXPECT_TRUE(calls("rekniNevim").empty());
    advance(0.2);
    EXPECT_EQ(calls("rekniNevim"), Names{"rekniNevim(2)"});
}

TEST_F(TuleniPlay, ThePipeSwingsBackWithTheLeftController) {
    start("Majak");
    if (HasFatalFailure()) return;
    standing();
    auto& seals = tuleni();
    tap("OvladacL");
    EXPECT_EQ(frameOf(seals.animOvladacL), 2) << "at the left end already";
    EXPECT_EQ(frameOf(seals.animTrubka), 1);
    pipeRight(2);
    advance(0.5);
    pipeRight(3);
    tap("OvladacL");
    EXPECT_EQ(frameOf(seals.animOvladacL), 3);
    EXPECT_EQ(frameOf(seals.animTrubka), 5);
    ASSERT_TRUE(until("Trubka2")) << dump();
    EXPECT_EQ(frameOf(seals.animTrubka), 2);
    tap("OvladacL");
    EXPECT_EQ(frameOf(seals.animTrubka), 6);
    ASSERT_TRUE(until("Trubka1")) << dump();
    EXPECT_EQ(frameOf(seals.animTrubka), 1);

    // At the right end the controller only clicks.
    advance(0.5);
    pipeRight(2);
    advance(0.5);
    pipeRight(3);
    advance(0.5);
    pipeRight(4);
    advance(0.5);
    tap("OvladacR");
    EXPECT_EQ(frameOf(seals.animOvladacR), 2);
    EXPECT_FALSE(firstChild(seals.animTrubka)->isPlaying());
    emit(seals.animTrubka, "Trubka3");
    EXPECT_EQ(frameOf(seals.animTrubka), 3);
}

TEST_F(TuleniPlay, BalloonDropsThatMissGoBackAndTheBusyGnomeSaysSo) {
    start("Majak", {.tuleniBalonek = 6, .vidle = 2, .fukNavic = 3});
    if (HasFatalFailure()) return;
    standing();
    auto& seals = tuleni();

    // Dropped back onto the balloon: it goes back, the counter stays, the arrow may play.
    clearRecords();
    drag("Balonek", "Balonek");
    EXPECT_EQ(frameOf(seals.animBalonek), 6);
    EXPECT_EQ(seals.balonekStav, "f3");
    EXPECT_EQ(calls("rekniNevim").back(), "rekniNevim(2)");
    EXPECT_TRUE(seals.bSipka);
    EXPECT_TRUE(seals.animSipka->isPlaying());
    EXPECT_EQ(game::States::Tuleni->fukNavic, 3);
    EXPECT_TRUE(enabled("P1")) << "the standing position's sensors again";
    EXPECT_FALSE(enabled("SkretDole"));

    // Anywhere else: refused, the counter cleared.
    advance(0.6);
    drag("Balonek", "P4");
    EXPECT_EQ(calls("rekniNevim").back(), "rekniNevim(0)");
    EXPECT_EQ(game::States::Tuleni->fukNavic, 0);
    EXPECT_EQ(frameOf(seals.animBalonek), 6);

    // The gnome holding the stalk cannot take it even where it lands on him.
    tap("Steblo");
    ASSERT_TRUE(until("DrziSteblo")) << dump();
    advance(0.6);
    drag("Balonek", "SkretDole");
    EXPECT_EQ(frameOf(seals.animBalonek), 6);
    EXPECT_EQ(frameOf(seals.animSkret), 6);
    EXPECT_EQ(seals.skretPozice, scenes::Tuleni::pozSteblo);
    EXPECT_EQ(game::States::Tuleni->balonek, 6);

    // Shovelling at the barrel he is busy: the balloon goes back and he says so.
    tap("Tulen");
    ASSERT_TRUE(until("VratilSteblo")) << dump();
    tap("VidleSud");
    ASSERT_TRUE(until("Sud")) << dump();
    ASSERT_EQ(frameOf(seals.animSkret), 4);
    ASSERT_TRUE(enabled("Balonek"));
    clearRecords();
    drag("Balonek", "SkretSud");
    EXPECT_TRUE(heard(R"(playSound("Tuleni/SkretJo1", 1))")) << dump();
    EXPECT_EQ(frameOf(seals.animBalonek), 6);
    EXPECT_EQ(frameOf(seals.animSkret), 4);
    EXPECT_EQ(game::States::Tuleni->balonek, 6);

    // Done shovelling, he takes it at the barrel.
    ASSERT_TRUE(until("Sud")) << dump();
    drag("Balonek", "SkretSud");
    EXPECT_EQ(frameOf(seals.animSkret), 9);
    EXPECT_EQ(game::States::Tuleni->balonek, 1);
    leavesFor("OdchodBal", "TuleniBalon");
}

TEST_F(TuleniPlay, ABalloonWhoseSensorWentOffUnderTheFingerIsStillDropped) {
    start("Majak", {.tuleniBalonek = 6});
    if (HasFatalFailure()) return;
    standing();
    auto& seals = tuleni();
    const host::geom::Point at = centreOf("Balonek");
    auto* touches = engine::core::Engine::current()->touchProcessor();
    touches->enqueue(77, "began", at.x, at.y);
    advance(1.0 / 60);
    ASSERT_TRUE(seals.balloonLifted());
    // A label switches every sensor off while the balloon hangs on the finger.
    core::Global::instance().disableAllSensors(true);
    touches->enqueue(77, "ended", at.x, at.y);
    advance(1.0 / 60);
    EXPECT_FALSE(seals.balloonLifted());
    EXPECT_EQ(frameOf(seals.animBalonek), 6) << "back on the chimney, not lost";
    EXPECT_TRUE(enabled("P1"));
}

TEST_F(TuleniPlay, LabelsForTheSealsAndTheChimneyRefusals) {
    start("Majak", {.tuleniBalonek = 1, .majakBalonek = 1});
    if (HasFatalFailure()) return;
    standing();
    auto& seals = tuleni();

    // The chimney without a balloon to put on: refused.
    clearRecords();
    tap("Kominek");
    EXPECT_EQ(calls("rekniNevim"), Names{"rekniNevim(0)"});
    EXPECT_EQ(frameOf(seals.animSkret), 1);
    advance(0.6);
    tap("Koryto");
    EXPECT_EQ(calls("rekniNevim").back(), "rekniNevim(2)") << "nothing to shovel with";

    emit(seals.animTulen3, "TulenR");
    EXPECT_EQ(frameOf(seals.animTulen3), 3);
    emit(seals.animTulen3, "TulenL");
    EXPECT_EQ(frameOf(seals.animTulen3), 2);
    emit(seals.animTulen3, "Tulen3Nakrmeny");
    EXPECT_EQ(frameOf(seals.animTulen3), 3);
    emit(seals.animTulen4, "Kychl");
    EXPECT_EQ(frameOf(seals.animTulen4), 1);
    emit(seals.animTulen4, "TestKych");
    EXPECT_EQ(frameOf(seals.animTulen4), 1) << "no sneeze without an itch";

    // Seal 5 flies in, eats and leaves.
    seals.animTulen5A->setVisible(true);
    emit(seals.animTulen5A, "Tulen5Prilet");
    EXPECT_FALSE(seals.animTulen5A->visible());
    EXPECT_TRUE(seals.animTulen5B->visible());
    EXPECT_EQ(frameOf(seals.animTulen5B), 2);
    ASSERT_TRUE(until("Dojedl2")) << dump();
    EXPECT_TRUE(seals.animTulen5B->isPlaying());
    ASSERT_TRUE(until("Tulen5Pryc")) << dump();
    EXPECT_FALSE(seals.animTulen5B->visible());
    EXPECT_EQ(frameOf(seals.animTulen5B), 1);

    // "Dotocil" and "Praskla" put the emitter's parent back to 1.
    seals.animPrd2->gotoAndStop(3);
    emit(lang::Ref<display::TimelineMovie>(firstChild(seals.animPrd2)), "Praskla");
    EXPECT_EQ(frameOf(seals.animPrd2), 1);

    // Leaving lets the scene go with its timers.
    emit(seals.animPumpa, "Tlac");
    seals.nasataBublina = seals.animPrd1;
    emit(seals.animPumpa, "Tlac");
    EXPECT_EQ(seals.pendingTimers(), 1u);
    lang::Ref<scenes::Tuleni> gone(scene<scenes::Tuleni>());
    core::Global::instance().loadScene("Majak");
    EXPECT_EQ(gone->pendingTimers(), 0u);
    EXPECT_FALSE(gone->_layerScene);
}

}  // namespace
