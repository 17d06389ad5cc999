#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "States.h"
#include "core/Global.h"
#include "display/TimelineMovie.h"
#include "lang/Gcc12Quirks.h"
#include "scenes/Budoar.h"
#include "scenes/Konec.h"
#include "scenes/Les.h"
#include "scenes/Majak.h"
#include "scenes/Nora.h"
#include "scenes/Planina.h"
#include "scenes/Poklop.h"
#include "scenes/Tuleni.h"
#include "support/GameWalk.h"

namespace km2test {

namespace {

using Names = std::vector<std::string>;

// What the two tables hold along the round trip: afresh from the forest, the balloon fetched
// for the seals, the balloon pumped up and handed back (the pitchfork left down by the barrel),
// and the lighthouse's second visit (balloon on its stand, one charge spent on the fuel, the
// sailor given his coffee from the fire).
constexpr LighthouseTable kBalloonFetched{.balonek = 3};
constexpr SealsTable kPitchforkDown{.vidle = 2};
constexpr LighthouseTable kBoatFuelled{.balonek = 2, .natankoval = true, .napity = true, .nasaty = 2, .konev = 3};

// The progress record after arriving at a scene of slot `resume`, with `reached` the highest
// slot reached so far.
void expectProgress(std::int32_t resume, std::int32_t reached) {
    EXPECT_EQ(game::States::resumeLevel, resume);
    EXPECT_GE(game::States::maxLevel, reached);
}

}  // namespace

// Budoar ("Strojovna"): the rod from the hook to the skull, the gnome spat out, the armchair, the
// key into the dog's wheel, and down in the lift to the hatch for the departure.
void GameWalk::walkBudoar() {
    auto* room = scene<scenes::Budoar>();
    ASSERT_TRUE(room) << dump();
    const std::string tables = sharedTables();
    clearRecords();
    ASSERT_TRUE(until("SkretLapeny")) << dump();
    fadeEnd();
    EXPECT_EQ(frameOf(room->animBoss), 3) << "the boss holds the gnome";
    carry("Hacek", "Lebka", 90);
    EXPECT_EQ(frameOf(room->animBurt), 2) << "the rod lies at the skull\n" << dump();
    EXPECT_TRUE(enabled("Burt2"));
    ASSERT_TRUE(until("PesKoloCeka")) << dump();
    EXPECT_EQ(frameOf(room->animKolo), 3);
    ASSERT_TRUE(until("SkretVyplivly")) << dump();
    ASSERT_TRUE(until("SkretVolny")) << dump();
    tap("Kreslo");
    EXPECT_EQ(frameOf(room->animBoss), 6);
    ASSERT_TRUE(until("KlicZem")) << dump();
    carry("Klic", "Kolo", 60, 10);
    ASSERT_TRUE(room->animKlic);
    EXPECT_TRUE(room->animKlic->isPlaying()) << "the key turns in the wheel\n" << dump();
    ASSERT_TRUE(until("Odemcel")) << dump();
    EXPECT_TRUE(room->bOdemcel);
    ASSERT_TRUE(until("UVytahu")) << dump();
    tap("VytahBtn");
    EXPECT_FALSE(enabled("VytahBtn"));
    ASSERT_NO_FATAL_FAILURE(expectExitTo("Poklop", "Budoar"));
    // The departure visit of the hatch: the outro instead of the ambience, no achievement.
    EXPECT_TRUE(heard(R"(playSound("Poklop/KelpmoorOutro", 1))")) << dump();
    EXPECT_EQ(calls("playAtmoLoop"), Names{}) << dump();
    EXPECT_EQ(calls("addAchievement"), Names{});
    expectProgress(6, 6);
    EXPECT_EQ(sharedTables(), tables) << "the boudoir shares no table";
}

// Poklop ("Budoar"): the lift takes the robot away, the gnome climbs into the rocket, and the
// flight's cuts run by themselves down to the plain.
void GameWalk::walkPoklopDeparture() {
    auto* hub = scene<scenes::Poklop>();
    ASSERT_TRUE(hub) << dump();
    EXPECT_TRUE(hub->bOdlet) << "the departure set-up";
    EXPECT_EQ(frameOf(hub->animRaketa), 4);
    const std::string tables = sharedTables();
    clearRecords();
    ASSERT_TRUE(until("DoKokpitu")) << dump();
    ASSERT_TRUE(until("Odlet")) << dump();
    ASSERT_TRUE(until("onZatmeni")) << dump();
    ASSERT_TRUE(hub->_layerSceneVesmir) << "space replaces the asteroid\n" << dump();
    EXPECT_FALSE(hub->animSkret) << "the asteroid's layer went with its movies";
    EXPECT_FALSE(scenes::Scene::_layerBoky->visible()) << "stars from edge to edge in the flight";
    ASSERT_TRUE(until("ZChorose")) << dump();
    ASSERT_TRUE(until("Pad")) << dump();
    ASSERT_TRUE(until("onZatmeni")) << dump();
    EXPECT_EQ(frameOf(hub->_layerSceneVesmir), 3) << "the fall onto the plain";
    ASSERT_NO_FATAL_FAILURE(expectExitTo("Planina", "Poklop"));
    EXPECT_EQ(calls("addAchievement"), Names{R"(addAchievement("Planina"))"});
    expectProgress(7, 7);
    EXPECT_EQ(sharedTables(), tables);
}

// Planina ("Poklop"): the gnome down from his parachute, the beetle onto the opened plant, and the
// dog and the beetle sent on to the forest.
void GameWalk::walkPlanina() {
    auto* meadow = scene<scenes::Planina>();
    ASSERT_TRUE(meadow) << dump();
    const std::string tables = sharedTables();
    clearRecords();
    fadeEnd();  // the fade from black holds touches off
    tap("KlikSkret");
    ASSERT_TRUE(reached("SkretDole")) << dump();
    EXPECT_TRUE(meadow->bSkretDole);
    ASSERT_TRUE(reached("Pestik1")) << dump();
    ASSERT_TRUE(enabled("Slahoun")) << "the plant has opened";
    drag("KlikBrouk", "Slahoun");  // the plant is tested at the finger itself
    EXPECT_EQ(frameOf(meadow->animBroucek), 2) << "the beetle sits on the plant\n" << dump();
    EXPECT_EQ(calls("rekniNevim"), Names{}) << dump();
    ASSERT_TRUE(reached("BroukCeka")) << dump();
    EXPECT_TRUE(meadow->bBroukCeka);
    tap("BroukCeka");
    EXPECT_EQ(frameOf(meadow->animPes), 4);
    EXPECT_EQ(frameOf(meadow->animBroucek), 3);
    ASSERT_NO_FATAL_FAILURE(expectExitTo("Les", "Planina"));
    EXPECT_EQ(calls("addAchievement"), Names{R"(addAchievement("Les"))"});
    expectProgress(8, 8);
    EXPECT_EQ(sharedTables(), tables);
}

// Les ("Planina"): a bell onto the branch, the magpie drops the pipe from its nest, the pipe to the
// musician opens the burrow, and the dog leads into it.
void GameWalk::walkLesFirst() {
    auto* forest = scene<scenes::Les>();
    ASSERT_TRUE(forest) << dump();
    ASSERT_EQ(core::Global::instance().lastScenePosition, "Planina");
    const std::string tables = sharedTables();
    clearRecords();
    fadeEnd();  // its end is the arrival: the gnome and the dog come out
    EXPECT_EQ(frameOf(forest->animSkret), 2);
    EXPECT_EQ(frameOf(forest->animPesD), 2);
    carry("Rolnicka1", "Vetev", 50);
    EXPECT_EQ(frameOf(forest->animRol1), 2) << "the bell lies on the branch\n" << dump();
    EXPECT_TRUE(heard(R"(play("Straka"))")) << dump();
    ASSERT_TRUE(until("SypeHnizdo")) << dump();
    ASSERT_TRUE(until("FajfkaDole")) << dump();
    carry("Fajfka", "Muzik", 50);
    EXPECT_EQ(frameOf(forest->animMuzik), 2) << "the musician has the pipe\n" << dump();
    ASSERT_TRUE(enabled("Nora")) << dump();
    tap("Nora");
    EXPECT_EQ(frameOf(forest->animPesD), 4);
    ASSERT_NO_FATAL_FAILURE(expectExitTo("Nora", "Les"));
    EXPECT_EQ(calls("addAchievement"), Names{R"(addAchievement("Nora"))"});
    expectProgress(9, 9);
    EXPECT_EQ(sharedTables(), tables);
}

// Nora ("Les"): the dog drinks and floods the burrow three times, the uncovered bone keeps the
// badger busy, and the dog takes the tobacco back up.
void GameWalk::walkNora() {
    auto* burrow = scene<scenes::Nora>();
    ASSERT_TRUE(burrow) << dump();
    const std::string tables = sharedTables();
    clearRecords();
    ASSERT_TRUE(until("PesStoji")) << dump();
    fadeEnd();
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("flooding " + std::to_string(round));
        tap("Voda");
        ASSERT_TRUE(until("Zalita")) << dump();
        EXPECT_EQ(burrow->nZaliti, round);
        ASSERT_TRUE(until("PesStoji")) << dump();
    }
    ASSERT_TRUE(enabled("Kost")) << "the third flooding uncovers the bone";
    advance(0.6);  // the bone fades in
    ASSERT_TRUE(reached("Vzbuzeny")) << dump();
    carry("Kost", "Jezevec", 50);
    EXPECT_EQ(frameOf(burrow->animJezevec), 7) << "the badger has the bone\n" << dump();
    tap("Tabak");
    EXPECT_EQ(frameOf(burrow->animTabak), 2);
    tap("Tabak");
    EXPECT_EQ(frameOf(burrow->animPes), 6) << "the dog takes the tobacco";
    ASSERT_NO_FATAL_FAILURE(expectExitTo("Les", "Nora"));
    // The forest reports its level at every arrival: it is the one to resume again.
    EXPECT_EQ(calls("addAchievement"), Names{R"(addAchievement("Les"))"});
    expectProgress(8, 9);
    EXPECT_EQ(sharedTables(), tables);
}

// Les ("Nora"): the tobacco to the musician, the lantern opens, the firefly flies off, and the
// gnome walks on to the lighthouse.
void GameWalk::walkLesBack() {
    auto* forest = scene<scenes::Les>();
    ASSERT_TRUE(forest) << dump();
    ASSERT_EQ(core::Global::instance().lastScenePosition, "Nora");
    EXPECT_EQ(frameOf(forest->animSkret), 3);
    EXPECT_EQ(frameOf(forest->animMuzik), 6);
    const std::string tables = sharedTables();
    clearRecords();
    fadeEnd();
    ASSERT_TRUE(until("PustilTabak")) << dump();
    advance(0.5);  // the tobacco has fallen
    carry("Tabak", "Muzik", 50);
    EXPECT_EQ(frameOf(forest->animMuzik), 3) << "the musician smokes\n" << dump();
    EXPECT_FALSE(forest->bLampLoop);
    ASSERT_TRUE(until("Otevreny")) << dump();
    ASSERT_TRUE(enabled("Svetlucha")) << "the firefly is out";
    tap("Svetlucha");
    EXPECT_TRUE(forest->bOdlet);
    ASSERT_TRUE(until("Odchod")) << dump();
    ASSERT_NO_FATAL_FAILURE(expectExitTo("Majak", "Les"));
    EXPECT_EQ(calls("addAchievement"), Names{R"(addAchievement("Majak"))"});
    expectProgress(10, 10);
    EXPECT_EQ(sharedTables(), tables) << "the forest leaves the tables; the lighthouse resets them as it starts";
}

// Majak ("Les"): from the forest both tables start afresh; the gnome fetches the balloon from its
// stand and goes to the seals with it.
void GameWalk::walkMajakFirst() {
    auto* lighthouse = scene<scenes::Majak>();
    ASSERT_TRUE(lighthouse) << dump();
    ASSERT_EQ(core::Global::instance().lastScenePosition, "Les");
    expectCoastTables({}, {}, "arrived from the forest");
    EXPECT_EQ(frameOf(lighthouse->animBalonek), 1) << "the stand shows the table's balloon";
    ASSERT_TRUE(settled("NaA")) << dump();
    clearRecords();
    EXPECT_EQ(lighthouse->skretPozice, 0);
    fadeEnd();
    tap("Balonek");
    EXPECT_EQ(lighthouse->nextAnim, "BereBalon");
    ASSERT_TRUE(until("VzalBal")) << dump();
    EXPECT_EQ(frameOf(lighthouse->animBalonek), 3) << "the balloon taken";
    ASSERT_NO_FATAL_FAILURE(expectExitTo("Tuleni", "Majak"));
    EXPECT_EQ(calls("addAchievement"), Names{}) << "the seals count only once the balloon is on";
    expectProgress(10, 10);
    expectCoastTables(kBalloonFetched, {}, "after the first lighthouse visit");
}

// Tuleni ("Majak"): the balloon onto the chimney, the pipe turned to the first bubbles and four
// pump strokes blow it up; the stalk tickles the seal until the pitchfork falls, and one shovelful
// from the barrel feeds a seal; handed to the gnome there, the balloon goes back to the lighthouse.
void GameWalk::walkTuleni() {
    // The feeding draws until it picks another seal than last time: a seeded source, so that the
    // step replays the same seals.
    seed(29);
    auto* seals = scene<scenes::Tuleni>();
    ASSERT_TRUE(seals) << dump();
    ASSERT_EQ(core::Global::instance().lastScenePosition, "Majak");
    expectCoastTables(kBalloonFetched, {}, "arrived from the lighthouse: both tables kept");
    EXPECT_EQ(frameOf(seals->animBalonek), 1) << "no balloon on the chimney yet";
    ASSERT_TRUE(settled("Stoji")) << dump();
    clearRecords();
    fadeEnd();

    // The balloon onto the chimney: the level is reached.
    tap("Kominek");
    ASSERT_TRUE(until("Nasazuje")) << dump();
    EXPECT_EQ(game::States::Tuleni->balonek, 3);
    ASSERT_TRUE(until("Nasazeny")) << dump();
    EXPECT_EQ(calls("addAchievement"), Names{R"(addAchievement("Tuleni"))"});
    expectProgress(11, 11);
    ASSERT_TRUE(until("Nasadil")) << dump();
    EXPECT_EQ(seals->skretPozice, scenes::Tuleni::pozStoji);

    // The pipe to the first bubbles, and four strokes: the limp balloon up, then "f1" to "f3".
    tap("OvladacR");
    ASSERT_TRUE(until("Trubka")) << dump();
    ASSERT_EQ(frameOf(seals->animTrubka), 2);
    for (int stroke = 1; stroke <= 4; ++stroke) {
        SCOPED_TRACE("stroke " + std::to_string(stroke));
        for (int tries = 0; tries < 6 && !seals->nasataBublina; ++tries) {
            ASSERT_TRUE(until("TestChycena")) << dump();
        }
        ASSERT_TRUE(seals->nasataBublina) << "no bubble caught\n" << dump();
        tap("Pumpa");
        ASSERT_TRUE(until("Tlacil")) << dump();
        if (stroke == 1) {
            EXPECT_EQ(frameOf(seals->animBalonek), 4);
        } else {
            // GCC 12 warns falsely about the standard library here (lang/Gcc12Quirks.h).
            KM2_GCC12_QUIET_RESTRICT_BEGIN
            const std::string stage = "f" + std::to_string(stroke - 1);
            KM2_GCC12_QUIET_END
            ASSERT_TRUE(reached(stage)) << dump();
            EXPECT_EQ(seals->balonekStav, stage);
        }
    }
    EXPECT_EQ(game::States::Tuleni->balonek, 6) << "blown up";
    EXPECT_EQ(game::States::Tuleni->fukNavic, 0) << "no stroke went beside the balloon";

    // The stalk: the seal sneezes and the pitchfork falls down by the barrel.
    tap("Steblo");
    ASSERT_TRUE(until("DrziSteblo")) << dump();
    tap("Tulen");
    ASSERT_TRUE(until("VidleDole")) << dump();
    EXPECT_EQ(game::States::Tuleni->vidle, 2);
    ASSERT_TRUE(until("VratilSteblo")) << dump();
    EXPECT_EQ(seals->skretPozice, scenes::Tuleni::pozStoji);

    // With the pitchfork on the barrel: one shovelful, one seal fed; then he stands there, where
    // the blown-up balloon can be handed to him.
    tap("VidleSud");
    ASSERT_TRUE(until("Hnuj1")) << dump();
    const std::int32_t fed = seals->posledniKrmeni;
    EXPECT_FALSE(seals->bKrmeni) << "seal " << fed << " eats";
    // A seal that eats has been played on from its rest; seal 5 flies in.
    auto eating = [](const lang::Ref<display::TimelineMovie>& seal) {
        return seal && (seal->isPlaying() || seal->currentFrame() > 1);
    };
    const bool eats = fed == 1 ? eating(seals->animTulen1)
                      : fed == 2 ? eating(seals->animTulen2)
                                 : seals->animTulen5A && seals->animTulen5A->visible();
    EXPECT_TRUE(eats) << "seal " << fed;
    ASSERT_TRUE(until("Sud")) << dump();
    EXPECT_EQ(seals->skretPozice, scenes::Tuleni::pozSud);

    // The balloon to the gnome on the barrel (tested at the finger itself).
    ASSERT_TRUE(enabled("Balonek"));
    drag("Balonek", "SkretSud");
    EXPECT_EQ(frameOf(seals->animSkret), 9) << "he takes the balloon\n" << dump();
    EXPECT_EQ(game::States::Tuleni->balonek, 1);
    ASSERT_NO_FATAL_FAILURE(expectExitTo("Majak", "TuleniBalon"));
    EXPECT_EQ(calls("addAchievement"), Names{R"(addAchievement("Tuleni"))"}) << "none for the lighthouse again";
    expectProgress(11, 11);
    expectCoastTables(kBalloonFetched, kPitchforkDown, "back at the lighthouse with the balloon");
}

// Majak ("TuleniBalon"): the balloon onto its stand and pumped, the boat lowered and fuelled, the
// kettle filled with water and coffee and boiled, the bell wakes the sailor, the coffee brings him
// round, and all of them fly off in the boat.
void GameWalk::walkMajakBack() {
    auto* lighthouse = scene<scenes::Majak>();
    ASSERT_TRUE(lighthouse) << dump();
    ASSERT_EQ(core::Global::instance().lastScenePosition, "TuleniBalon");
    expectCoastTables(kBalloonFetched, kPitchforkDown, "arrived from the seals: both tables kept");
    EXPECT_TRUE(heard(R"(gotoAndStop("Skret", 11))")) << "back with the balloon\n" << dump();
    ASSERT_TRUE(settled("NaA")) << dump();
    clearRecords();
    EXPECT_EQ(enabledSensors(), (Names{"Dmychadlo", "Pumpa", "Balonek", "SkBalon"}));
    fadeEnd();

    // The balloon onto its stand, pumped up.
    carry("SkBalon", "Balonek2", 60);
    EXPECT_EQ(frameOf(lighthouse->animBalonek), 2) << "the balloon on its stand\n" << dump();
    EXPECT_EQ(game::States::Majak->balonek, 2);
    EXPECT_EQ(lighthouse->skretPozice, 0);
    tap("Pumpa");
    ASSERT_TRUE(until("Nasaty")) << dump();
    EXPECT_EQ(game::States::Majak->nasaty, 3);

    // The boat's button: down goes the boat; back to the bellows, which fuel it.
    tap("P1");
    ASSERT_TRUE(until("NaB")) << dump();
    EXPECT_EQ(lighthouse->skretPozice, 2);
    tap("P1");
    EXPECT_TRUE(lighthouse->bLodDole);
    ASSERT_TRUE(until("NaB")) << dump();
    tap("P0");
    ASSERT_TRUE(until("NaA")) << dump();
    EXPECT_EQ(lighthouse->skretPozice, 0);
    tap("Dmychadlo");
    ASSERT_TRUE(until("Dmych1")) << dump();
    EXPECT_TRUE(game::States::Majak->natankoval);
    EXPECT_EQ(game::States::Majak->nasaty, 2);
    ASSERT_TRUE(until("Natankovano")) << dump();

    // Into the lighthouse: water and coffee into the kettle, and onto the fire.
    tap("P5");
    ASSERT_TRUE(until("NaD")) << dump();
    EXPECT_EQ(lighthouse->skretPozice, 5);
    tap("Skrin");
    advance(0.8);  // the close-up zooms open
    tap("Kohoutek");
    ASSERT_TRUE(until("Voda")) << dump();
    ASSERT_TRUE(until("Kohoutek")) << dump();
    EXPECT_TRUE(lighthouse->bVoda);
    tap("Kafe");
    ASSERT_TRUE(until("Kafe")) << dump();
    carry("Konvice", "Ohen", 50);
    EXPECT_EQ(frameOf(lighthouse->animKonvice), 3) << "the kettle on the fire\n" << dump();
    EXPECT_EQ(game::States::Majak->konev, 3);
    ASSERT_TRUE(until("Vari")) << dump();

    // The bell: the sailor leans back for his coffee, drinks and wakes up.
    tap("Lano2");
    ASSERT_TRUE(until("Zaklon1")) << dump();
    carry("OhenKonev", "NamornikKonev", 50);
    EXPECT_TRUE(game::States::Majak->napity) << dump();
    ASSERT_TRUE(until("Vzbuzeny")) << dump();
    EXPECT_EQ(frameOf(lighthouse->animNamornik), 5);

    // The boat is fuelled: he gets up, and the gnome and the dog board with him.
    tap("Namornik");
    EXPECT_EQ(frameOf(lighthouse->animNamornik), 7);
    ASSERT_NO_FATAL_FAILURE(expectExitTo("Konec", "Majak"));
    EXPECT_TRUE(heard(R"(label(null, "SVLodi"))")) << dump();
    EXPECT_TRUE(heard(R"(label(null, "PesVLodi"))")) << dump();
    EXPECT_EQ(calls("addAchievement"), Names{});
    expectProgress(11, 11);
    expectCoastTables(kBoatFuelled, kPitchforkDown, "after the second lighthouse visit");
}

// Konec ("Majak"): the cuts and the credits run by themselves; the last achievement makes the
// ending the level to resume, and the logo comes back.
void GameWalk::walkKonec() {
    auto* ending = scene<scenes::Konec>();
    ASSERT_TRUE(ending) << dump();
    const std::string tables = sharedTables();
    const std::int32_t highest = game::States::maxLevel;
    clearRecords();
    ASSERT_TRUE(until("PristavaDoma", 40)) << dump();
    EXPECT_EQ(calls("addAchievement"), Names{R"(addAchievement("Konec"))"});
    EXPECT_EQ(game::States::resumeLevel, 12);
    EXPECT_EQ(game::States::maxLevel, highest) << "the ending has no slot to reach";
    ASSERT_TRUE(until("Titulky")) << dump();
    ASSERT_NO_FATAL_FAILURE(expectExitTo("Logo", "Konec"));
    EXPECT_TRUE(heard(R"(zatmeni(true, 3.8, "Logo", "Konec", false))")) << "the outro plays on\n" << dump();
    EXPECT_EQ(game::States::resumeLevel, 12);
    EXPECT_EQ(sharedTables(), tables);
}

}  // namespace km2test
