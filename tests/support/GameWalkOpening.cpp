#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "States.h"
#include "core/Global.h"
#include "display/TimelineMovie.h"
#include "engine/animation/Juggler.h"
#include "engine/core/Engine.h"
#include "scenes/Intro.h"
#include "scenes/Logo.h"
#include "scenes/Poklop.h"
#include "scenes/Snekoun.h"
#include "scenes/Sopouch.h"
#include "support/GameWalk.h"

namespace km2test {

namespace {

using core::Global;

// The three shared tables as a new game has them: the opening touches none of them (they belong to
// the pantry group and to the lighthouse and the seals, which come later).
void expectTablesAtStart(const char* when) {
    expectPantryTable({}, when);
    expectCoastTables({}, {}, when);
}

void expectProgress(std::int32_t resumeLevel, std::int32_t maxLevel, const char* when) {
    EXPECT_EQ(game::States::resumeLevel, resumeLevel) << "resumeLevel " << when;
    EXPECT_EQ(game::States::maxLevel, maxLevel) << "maxLevel " << when;
}

std::vector<std::string> achievements(std::initializer_list<const char*> names) {
    std::vector<std::string> lines;
    for (const char* name : names) lines.push_back(std::string("addAchievement(\"") + name + "\")");
    return lines;
}

bool sliding() {
    auto* juggler = engine::core::Engine::currentJuggler();
    return juggler && juggler->contains(&scenes::Snekoun::slideTween());
}

}  // namespace

void GameWalk::walkLogoTo(const std::string& next) {
    ASSERT_TRUE(scene<scenes::Logo>()) << dump();
    clearRecords();
    // The fade from black ends, the logo comes to rest and waits for the tap.
    ASSERT_TRUE(until("Logo")) << dump();
    EXPECT_EQ(enabledSensors(), std::vector<std::string>{"Logo"});
    tap("Logo");
    ASSERT_TRUE(until("LogoPryc")) << dump();
    ASSERT_NO_FATAL_FAILURE(expectExitTo(next, "Logo"));
}

// The first start: no save yet, so the logo leads to the intro, whose set-up reaches slot 0.
void GameWalk::walkLogo() {
    ASSERT_TRUE(scene<scenes::Logo>()) << dump();
    EXPECT_TRUE(Global::instance().lastScenePosition.isNull()) << "a start has no arrival";
    expectProgress(0, -1, "at the first start");
    expectSaved("at the first start");
    ASSERT_NO_FATAL_FAILURE(walkLogoTo("Intro"));
    EXPECT_TRUE(heard(R"(zatmeni(true, 0.9, "Intro", "Logo", false))")) << "the intro fades the music itself\n"
                                                                        << dump();
    EXPECT_EQ(calls("addAchievement"), achievements({"Intro"})) << "the logo has no slot";
    expectProgress(0, 0, "in the intro");
    expectSaved("in the intro");
    expectTablesAtStart("after the logo");
}

// Intro ("Logo"): the landing, the kennel tap that sends the aliens off, the two cuts and the
// rockets away to the hub asteroid.
void GameWalk::walkIntro() {
    auto* intro = scene<scenes::Intro>();
    ASSERT_TRUE(intro) << dump();
    EXPECT_EQ(Global::instance().lastScenePosition, "Logo");
    clearRecords();
    ASSERT_TRUE(until("PristaniStrih")) << dump();
    ASSERT_TRUE(until("UfonTrha")) << dump();
    ASSERT_TRUE(intro->bTrha);
    ASSERT_TRUE(enabled("Bouda"));
    tap("Bouda");
    EXPECT_FALSE(intro->bTrha) << dump();
    ASSERT_TRUE(intro->animUfouni);
    EXPECT_EQ(intro->animUfouni->currentFrame(), 3);
    ASSERT_TRUE(until("UfouniPryc")) << dump();
    fadeEnd();  // to black: the cut "Domek"
    fadeEnd();  // and back in
    ASSERT_TRUE(until("Leti")) << dump();
    fadeEnd();
    ASSERT_NO_FATAL_FAILURE(expectExitTo("Poklop", "Intro"));
    EXPECT_TRUE(heard(R"(zatmeni(true, 1.3, "Poklop", "Intro", true))")) << dump();
    EXPECT_EQ(calls("addAchievement"), achievements({"Poklop"})) << dump();
    expectProgress(1, 1, "on the asteroid");
    expectSaved("on the asteroid");
    expectTablesAtStart("after the intro");
}

// Poklop ("Intro"), the first visit: the tendril catches the gnome, the aphid carried to it frees
// him, and he walks off to the snail.
void GameWalk::walkPoklopFirst() {
    auto* hub = scene<scenes::Poklop>();
    ASSERT_TRUE(hub) << dump();
    EXPECT_EQ(Global::instance().lastScenePosition, "Intro");
    EXPECT_FALSE(hub->bOdlet);
    clearRecords();
    ASSERT_TRUE(until("Lapeny", 15)) << dump();
    ASSERT_TRUE(hub->bSkretLapeny);
    // The aphid hangs 60 points (times the screen's scale) above the finger: the finger comes up
    // that far below the tendril's drop area. Slow enough for the 0.5 s lift to have ended.
    display::ISensor* drop = Global::instance().getSensor("MsiceDrop");
    ASSERT_TRUE(drop);
    host::geom::Point at = stagePoint("MsiceDrop", drop->sensorWidth() / 2, drop->sensorHeight() / 2);
    at.y += 60 * Global::scaleByDPI();
    dragTo("Msice", at, 40);
    ASSERT_TRUE(hub->animMsice && hub->animSkret);
    EXPECT_EQ(hub->animMsice->currentFrame(), 3) << "the aphid at the tendril\n" << dump();
    EXPECT_EQ(hub->animSkret->currentFrame(), 3) << "the gnome is free\n" << dump();
    EXPECT_TRUE(heard(R"(playSound("Poklop/Msicazere", 0.4))")) << dump();
    ASSERT_TRUE(until("Pusteny")) << dump();
    tap("P0");
    EXPECT_EQ(hub->animSkret->currentFrame(), 4);
    ASSERT_NO_FATAL_FAILURE(expectExitTo("Snekoun", "Poklop"));
    EXPECT_TRUE(heard(R"(zatmeni(true, 1.3, "Snekoun", "Poklop", true))")) << dump();
    EXPECT_EQ(calls("addAchievement"), achievements({"Snekoun"})) << dump();
    expectProgress(2, 2, "in the boiler room");
    expectSaved("in the boiler room");
    expectTablesAtStart("after the first visit of the asteroid");
}

// Snekoun: the cover, water and poppy into the boiler, the brew for the snail, the hammer, the
// plug into the hole and one stroke of the pump; the outflow takes the gnome back to the hub.
void GameWalk::walkSnekoun() {
    auto* room = scene<scenes::Snekoun>();
    ASSERT_TRUE(room) << dump();
    clearRecords();
    fadeEnd();  // the room takes touches once it has faded in
    tap("P0");
    ASSERT_TRUE(until("Kryt0")) << dump();
    tap("Kladka1");
    ASSERT_TRUE(until("VodaVKotli")) << dump();
    tap("Kladka2");
    ASSERT_TRUE(until("VKotli")) << dump();
    EXPECT_TRUE(room->bVoda && room->bMak) << "water and poppy in the boiler";
    tap("Horak");
    ASSERT_TRUE(until("Zahorel")) << dump();
    EXPECT_TRUE(room->bUvareno) << "the brew is cooked";
    tap("Kohoutek");
    ASSERT_TRUE(until("Opiat")) << dump();
    ASSERT_TRUE(until("Spi")) << "the snail drinks and falls asleep\n" << dump();
    ASSERT_TRUE(enabled("Kladivo"));
    tap("Kladivo");
    ASSERT_TRUE(until("Spunt3")) << dump();
    tap("Spunt");
    ASSERT_TRUE(until("Dira1")) << dump();
    // The view slides over to the hole (the left end of the room); the player waits until it
    // rests there, and again once the plugged hole has slid the view back towards the middle.
    auto restAt = [&](double sideways) {
        for (int frame = 0; frame < 60 * 10 && (sliding() || std::abs(room->_layerScene->pivotX() - sideways) > 0.5);
             ++frame) {
            advance(1.0 / 60);
        }
        ASSERT_NEAR(room->_layerScene->pivotX(), sideways, 0.5) << "the view did not come to rest";
    };
    ASSERT_NO_FATAL_FAILURE(restAt(50));
    tap("Dira");
    ASSERT_TRUE(until("SpuntDira")) << dump();
    EXPECT_TRUE(room->bzaspuntoval);
    ASSERT_NO_FATAL_FAILURE(restAt(690));
    const std::int32_t pump = press("Pumpa");
    ASSERT_TRUE(until("Pump")) << dump();
    ASSERT_TRUE(until("Pump")) << dump();
    release(pump);
    ASSERT_NO_FATAL_FAILURE(expectExitTo("Poklop", "Snekoun"));
    EXPECT_TRUE(heard(R"(zatmeni(true, 1.4, "Poklop", "Snekoun", true))")) << dump();
    EXPECT_EQ(calls("addAchievement"), achievements({})) << "the way back reaches no new level\n" << dump();
    expectProgress(2, 2, "back on the asteroid");
    expectSaved("back on the asteroid");
    expectTablesAtStart("after the boiler room");
}

// Poklop ("Snekoun"): the gnome wakes the robot and climbs down the ladder to the pipes; the ladder
// reports the asteroid again on the way.
void GameWalk::walkPoklopBack() {
    auto* hub = scene<scenes::Poklop>();
    ASSERT_TRUE(hub) << dump();
    EXPECT_EQ(Global::instance().lastScenePosition, "Snekoun");
    ASSERT_TRUE(hub->animSkret);
    EXPECT_EQ(hub->animSkret->currentFrame(), 5) << "the gnome comes back from the snail";
    clearRecords();
    ASSERT_TRUE(until("URobota")) << dump();
    fadeEnd();
    ASSERT_TRUE(enabled("Robot"));
    tap("Robot");
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{}) << "the robot is awake to be asked\n" << dump();
    ASSERT_TRUE(until("OdchodZebrik")) << dump();
    // The ladder: back to the asteroid's slot, the highest reached stays the snail's.
    EXPECT_EQ(calls("addAchievement"), achievements({"Poklop"})) << dump();
    expectProgress(1, 2, "on the ladder");
    expectSaved("on the ladder");
    ASSERT_NO_FATAL_FAILURE(expectExitTo("Sopouch", "Poklop"));
    EXPECT_TRUE(heard(R"(zatmeni(true, 2.3, "Sopouch", "Poklop", true))")) << dump();
    EXPECT_EQ(calls("addAchievement"), achievements({"Poklop", "Sopouch"})) << dump();
    expectProgress(3, 3, "in the pipes");
    expectSaved("in the pipes");
    expectTablesAtStart("after the asteroid");
}

// Sopouch ("Poklop"): the gnome's way through the pipes, the hop and the cocoon, and off to the
// pantry. The walk then stands where the pantry group starts: the progress of the pipes (3, 3)
// when the pantry is entered, untouched tables, and the pantry's own set-up on top.
void GameWalk::walkSopouch() {
    // The pipes read no arrival: from the asteroid or from the logo of a second start alike.
    ASSERT_TRUE(scene<scenes::Sopouch>()) << dump();
    clearRecords();
    fadeEnd();
    ASSERT_TRUE(until("SkretDole")) << dump();
    tapAt("P0", 253, 66);  // the middle of the turned spot, beside the later sensors on it
    ASSERT_TRUE(until("KrajRoury")) << dump();
    tap("Poskok");
    ASSERT_TRUE(until("KokonDole")) << dump();
    tap("Kokon");
    EXPECT_EQ(enabledSensors(), std::vector<std::string>{});
    ASSERT_TRUE(until("Odchod")) << dump();
    expectProgress(3, 3, "when the pantry is entered");
    expectSaved("when the pantry is entered");
    expectTablesAtStart("when the pantry is entered");
    ASSERT_NO_FATAL_FAILURE(expectExitTo("Kompotarna", "Sopouch"));
    EXPECT_TRUE(heard(R"(zatmeni(true, 3, "Kompotarna", "Sopouch", true))")) << dump();
    EXPECT_EQ(Global::instance().lastScenePosition, "Sopouch");
    EXPECT_EQ(calls("addAchievement"), achievements({"Kompotarna"})) << dump();
    expectProgress(4, 4, "in the pantry");
    expectSaved("in the pantry");
    expectTablesAtStart("in the pantry");
}

}  // namespace km2test
