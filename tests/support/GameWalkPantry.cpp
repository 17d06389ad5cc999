#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "States.h"
#include "core/Global.h"
#include "display/ISensor.h"
#include "display/TimelineMovie.h"
#include "scenes/Kanalizace.h"
#include "scenes/Kompotarna.h"
#include "scenes/Strojovna.h"
#include "support/GameWalk.h"

namespace km2test {

namespace {

// What the table holds after each step of the group (the hatch and the splitter from step 1 on,
// the battery from 4, the sewer's tap and hatch from 6, the alien's repairs from 7 to 10).
constexpr PantryTable kAfterHatch{.poklop = true, .rozdvojka = 2};
constexpr PantryTable kAfterBattery{.poklop = true, .rozdvojka = 2, .baterka = true};
constexpr PantryTable kAfterSewer{.poklop = true, .rozdvojka = 2, .baterka = true, .vodaZavrena = true, .poklop2 = true};
constexpr PantryTable kRepairing{.poklop = true,
                                 .rozdvojka = 2,
                                 .baterka = true,
                                 .vodaZavrena = true,
                                 .poklop2 = true,
                                 .ufonOpravuje = true};

// The pantry on a return inside the group: the fridge runs off its splitter and the hatch is open.
void expectPantryDone() {
    auto* pantry = dynamic_cast<scenes::Kompotarna*>(core::Global::currentScene.get());
    ASSERT_TRUE(pantry);
    EXPECT_TRUE(pantry->bLednickaJede);
    ASSERT_TRUE(pantry->animLednicka && pantry->animSnura && pantry->sprSpagat);
    EXPECT_EQ(pantry->animLednicka->currentFrame(), 3);
    EXPECT_EQ(pantry->animSnura->currentFrame(), 4);
    EXPECT_TRUE(pantry->sprSpagat->visible());
    EXPECT_EQ(pantry->iMys, 6);
    const display::ISensor* hook = core::Global::instance().getSensor("Hak");
    const display::ISensor* cord = core::Global::instance().getSensor("Snura");
    EXPECT_TRUE(hook && !hook->enabled());
    EXPECT_TRUE(cord && !cord->enabled());
}

const std::vector<std::string> kNone;
const std::vector<std::string> kPantryAchieved{R"(addAchievement("Kompotarna"))"};

}  // namespace

// Kompotarna ("Sopouch"): the mouse out of the fridge, the splitter from the hole into the socket,
// the cord, the hook, and down the hatch.
void GameWalk::walkPantry1() {
    ASSERT_TRUE(scene<scenes::Kompotarna>()) << dump();
    ASSERT_EQ(core::Global::instance().lastScenePosition, "Sopouch");
    // Reached from outside the group: the pantry starts afresh and its slot is the one to resume.
    expectPantryTable({}, "arrived from the gnome's flat");
    EXPECT_EQ(game::States::resumeLevel, 4);
    EXPECT_GE(game::States::maxLevel, 4);
    clearRecords();

    ASSERT_TRUE(until("ULednicky")) << dump();
    const std::int32_t door = press("Lednicka");
    ASSERT_TRUE(until("DvereOpen")) << dump();
    release(door);
    ASSERT_TRUE(until("MysPryc")) << dump();
    tap("Dira");
    advance(0.6);  // the voice lock
    tap("Dira");
    ASSERT_TRUE(until("RozdvojkaVypadla")) << dump();
    drag("Rozdvojka", "Zasuvka2");
    ASSERT_EQ(game::States::Kompotarna->rozdvojka, 2) << dump();
    tap("Snura");
    ASSERT_TRUE(until("Zastrcka1")) << dump();
    tap("Snura");
    ASSERT_TRUE(until("PoklopOn")) << dump();
    tap("Hak");
    ASSERT_TRUE(until("ULednicky")) << dump();
    tap("Poklop");
    ASSERT_NO_FATAL_FAILURE(expectExitTo("Kanalizace", "Lednicka"));
    EXPECT_TRUE(heard(R"(stopAtmoLoop("Kompotarna/MusicLednicka", 0.9))")) << dump();
    EXPECT_EQ(calls("addAchievement"), kNone) << "the dark sewer is no level reached";
    expectPantryTable(kAfterHatch, "after step 1");
}

// Kanalizace ("Lednicka") without the battery: the dark "Scene1", and back up by itself.
void GameWalk::walkPantry2() {
    auto* sewer = scene<scenes::Kanalizace>();
    ASSERT_TRUE(sewer) << dump();
    EXPECT_FALSE(sewer->animKolo) << "Scene1, not the full sewer";
    EXPECT_EQ(core::Global::mSensors.size(), 0u);
    clearRecords();
    ASSERT_NO_FATAL_FAILURE(expectExitTo("Kompotarna", "Kanal"));
    EXPECT_EQ(calls("addAchievement"), kPantryAchieved);
    EXPECT_EQ(game::States::resumeLevel, 4);
    expectPantryTable(kAfterHatch, "after step 2");
}

// Kompotarna ("Kanal"): the fridge runs, the gnome walks off to the machine room.
void GameWalk::walkPantry3() {
    ASSERT_TRUE(scene<scenes::Kompotarna>()) << dump();
    expectPantryDone();
    clearRecords();
    ASSERT_TRUE(until("ULednicky")) << dump();
    fadeEnd();
    tap("P0");
    ASSERT_NO_FATAL_FAILURE(expectExitTo("Strojovna", "Kompotarna"));
    EXPECT_EQ(calls("addAchievement"), kNone) << "the machine room has no slot";
    expectPantryTable(kAfterHatch, "after step 3");
}

// Strojovna ("Kompotarna"): the battery from the wall, and back to the pantry.
void GameWalk::walkPantry4() {
    auto* room = scene<scenes::Strojovna>();
    ASSERT_TRUE(room) << dump();
    ASSERT_TRUE(room->sprSceneStrojovna && room->sprSceneStrojovna->getChildByName("BaterkaZed"));
    EXPECT_TRUE(room->sprSceneStrojovna->getChildByName("BaterkaZed")->visible()) << "the battery hangs there";
    clearRecords();
    ASSERT_TRUE(until("SkretA")) << dump();
    fadeEnd();  // the opening fade holds touches off
    ASSERT_TRUE(enabled("Baterka"));
    EXPECT_FALSE(enabled("Zebrik")) << "the alien does not repair yet";
    tap("Baterka");
    ASSERT_TRUE(until("VzalBaterku")) << dump();
    EXPECT_TRUE(game::States::Kompotarna->baterka);
    ASSERT_TRUE(until("SkretA")) << dump();
    fadeEnd();
    EXPECT_FALSE(enabled("Baterka"));
    tap("P0");
    ASSERT_NO_FATAL_FAILURE(expectExitTo("Kompotarna", "Strojovna"));
    EXPECT_EQ(calls("addAchievement"), kPantryAchieved);
    expectPantryTable(kAfterBattery, "after step 4");
}

// Kompotarna ("Strojovna"): with the battery the hatch leads down again.
void GameWalk::walkPantry5() {
    ASSERT_TRUE(scene<scenes::Kompotarna>()) << dump();
    expectPantryDone();
    clearRecords();
    ASSERT_TRUE(until("ULednicky")) << dump();
    fadeEnd();
    ASSERT_TRUE(enabled("Poklop"));
    tap("Poklop");
    ASSERT_NO_FATAL_FAILURE(expectExitTo("Kanalizace", "Lednicka"));
    EXPECT_EQ(calls("addAchievement"), (std::vector<std::string>{R"(addAchievement("Kanalizace"))"}));
    EXPECT_EQ(game::States::resumeLevel, 5);
    EXPECT_GE(game::States::maxLevel, 5);
    expectPantryTable(kAfterBattery, "after step 5");
}

// Kanalizace ("Lednicka") with the battery, "Scene2": the flush, the taps, the hatch, the valves,
// the wheel, and on to the machine room.
void GameWalk::walkPantry6() {
    auto* sewer = scene<scenes::Kanalizace>();
    ASSERT_TRUE(sewer) << dump();
    ASSERT_TRUE(sewer->animKolo) << "Scene2";
    clearRecords();
    ASSERT_TRUE(until("Skret1")) << dump();
    fadeEnd();
    tap("Splach");
    ASSERT_TRUE(until("KohHubOn")) << dump();
    tap("Kohout1");
    EXPECT_TRUE(game::States::Kompotarna->vodaZavrena);
    ASSERT_TRUE(until("Kohout2On")) << dump();
    tap("Kohout2");
    ASSERT_TRUE(until("PoklopOn")) << dump();
    EXPECT_TRUE(game::States::Kompotarna->poklop2);
    tap("Poklop");
    ASSERT_TRUE(until("Skret2")) << dump();
    // The valves to 5, 6 and 2, each turn to its end.
    for (const auto& [valve, turns] : {std::pair<const char*, int>{"KA", 4}, {"KB", 5}, {"KC", 1}}) {
        for (int i = 0; i < turns; ++i) {
            tap(valve);
            ASSERT_TRUE(until(valve)) << dump();
            advance(0.3);
        }
    }
    tap("Kolo");
    ASSERT_TRUE(until("KoloEnd")) << dump();
    ASSERT_TRUE(until("SpuntNahore")) << dump();
    tap("P2");
    ASSERT_NO_FATAL_FAILURE(expectExitTo("Strojovna", "Kanalizace"));
    EXPECT_EQ(calls("addAchievement"), kNone);
    expectPantryTable(kAfterSewer, "after step 6");
}

// Strojovna ("Kanalizace"): the coin, the robot's keys on the four screws, the motor; the alien
// sets to repairing and the gnome runs back into the sewer.
void GameWalk::walkPantry7() {
    ASSERT_TRUE(scene<scenes::Strojovna>()) << dump();
    clearRecords();
    ASSERT_TRUE(until("ZKanalu")) << dump();
    fadeEnd();  // the opening fade holds touches off
    tap("Mince");
    ASSERT_TRUE(until("Mince1")) << dump();
    tap("Tlac1");
    ASSERT_TRUE(until("Robot")) << dump();
    for (const char* target : {"Sroub1B", "Sroub2B", "Sroub3B"}) {
        drag("Klic", target);
        ASSERT_TRUE(until("SroubPada")) << target << "\n" << dump();
    }
    tap("Tlac1");
    ASSERT_TRUE(until("RobotZpet")) << dump();
    tap("MinceVen");
    ASSERT_TRUE(until("MinceVenku")) << dump();
    tap("Mince");
    ASSERT_TRUE(until("Mince1")) << dump();
    tap("Tlac2");
    ASSERT_TRUE(until("Robot")) << dump();
    drag("Klic", "Sroub4B");
    ASSERT_TRUE(until("SroubPada")) << dump();
    ASSERT_TRUE(until("MotorOpen")) << dump();
    tap("M1");
    ASSERT_NO_FATAL_FAILURE(expectExitTo("Kanalizace", "Strojovna"));
    EXPECT_EQ(calls("addAchievement"), kNone) << "the way up through the sewer reaches no new level";
    expectPantryTable(kRepairing, "after step 7");
}

// Kanalizace ("Strojovna"), "Scene3": the gnome climbs through and back up to the pantry.
void GameWalk::walkPantry8() {
    auto* sewer = scene<scenes::Kanalizace>();
    ASSERT_TRUE(sewer) << dump();
    EXPECT_FALSE(sewer->animKolo) << "Scene3, not the full sewer";
    EXPECT_EQ(enabledSensors(), std::vector<std::string>{"SpuntNahore"});
    clearRecords();
    ASSERT_NO_FATAL_FAILURE(expectExitTo("Kompotarna", "Kanal"));
    EXPECT_EQ(calls("addAchievement"), kPantryAchieved);
    EXPECT_EQ(game::States::resumeLevel, 4);
    expectPantryTable(kRepairing, "after step 8");
}

// Kompotarna ("Kanal") while the alien repairs: the hatch is refused; the gnome walks to the
// machine room instead.
void GameWalk::walkPantry9() {
    ASSERT_TRUE(scene<scenes::Kompotarna>()) << dump();
    expectPantryDone();
    clearRecords();
    ASSERT_TRUE(until("ULednicky")) << dump();
    fadeEnd();
    ASSERT_TRUE(enabled("Poklop"));
    tap("Poklop");
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{"rekniNevim(0)"}) << dump();
    auto* pantry = scene<scenes::Kompotarna>();
    ASSERT_TRUE(pantry->animSkret);
    EXPECT_EQ(pantry->animSkret->currentFrame(), 2) << "the gnome stays at the fridge";
    advance(0.6);  // the voice lock
    tap("P0");
    ASSERT_NO_FATAL_FAILURE(expectExitTo("Strojovna", "Kompotarna"));
    EXPECT_FALSE(heard(R"(zatmeni(true, 0.4, "Kanalizace", "Lednicka", true))")) << dump();
    EXPECT_EQ(calls("addAchievement"), kNone);
    expectPantryTable(kRepairing, "after step 9");
}

// Strojovna ("Kompotarna") while the alien repairs: up the ladder into the pear room, the right
// stack sorted to the left, into the container, back down, and off on the belt to the boudoir.
void GameWalk::walkPantry10() {
    auto* room = scene<scenes::Strojovna>();
    ASSERT_TRUE(room) << dump();
    // The machine room as the gnome left it: the battery taken, the cover and its screws off.
    ASSERT_TRUE(room->sprSceneStrojovna && room->sprSceneStrojovna->getChildByName("BaterkaZed"));
    EXPECT_FALSE(room->sprSceneStrojovna->getChildByName("BaterkaZed")->visible());
    ASSERT_TRUE(room->sprKryt);
    EXPECT_FALSE(room->sprKryt->visible());
    clearRecords();
    ASSERT_TRUE(until("SkretA")) << dump();
    fadeEnd();  // the opening fade holds touches off
    EXPECT_EQ(enabledSensors(), (std::vector<std::string>{"Zebrik", "P0"})) << "no battery, no alien to ask";
    tap("Zebrik");
    ASSERT_TRUE(until("OdchodKompot")) << dump();
    fadeEnd();
    ASSERT_TRUE(room->sprSceneHruskarna) << "the pear room\n" << dump();
    EXPECT_FALSE(game::States::Kompotarna->ufonOpravuje);
    ASSERT_TRUE(until("SkretHrusky")) << dump();
    tap("Paka1");
    ASSERT_TRUE(until("Paka1")) << dump();
    ASSERT_TRUE(until("TestHruska")) << dump();
    for (int guard = 0; room->numHrusky > 0 && guard < 12; ++guard) {
        drag("NadobaR", "NadobaL");
        ASSERT_TRUE(until("HruskaVKosi")) << dump();
    }
    ASSERT_EQ(room->numHrusky, 0);
    tap("NadobaR");
    ASSERT_TRUE(until("SkretDoNadoby")) << dump();
    fadeEnd();
    EXPECT_FALSE(room->sprSceneHruskarna) << "back in the machine room";
    ASSERT_NO_FATAL_FAILURE(expectExitTo("Budoar", "Strojovna"));
    EXPECT_TRUE(achieved("Budoar")) << dump();
    EXPECT_EQ(game::States::resumeLevel, 6);
    EXPECT_GE(game::States::maxLevel, 6);
    expectPantryTable({.poklop = true, .rozdvojka = 2, .baterka = true, .vodaZavrena = true, .poklop2 = true},
                "after step 10");
}

}  // namespace km2test
