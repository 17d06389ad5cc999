// The progress record: its start values (music volume and start are NaN, not 0), and the three
// puzzle tables, which stay the same objects for the whole run and are reset in place.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "States.h"
#include "constatns/Items.h"

namespace {

using game::States;

// Checks the start values before the test writes to the tables, since later lines and the next
// test overwrite these statics.
TEST(States, StartValuesAndTablesThatLiveForTheRun) {
    EXPECT_EQ(States::maxLevel, -1);
    EXPECT_EQ(States::resumeLevel, 0);
    // Music volume and start begin as NaN, and NaN never compares equal to any number, so
    // std::isnan is the only test that works here.
    EXPECT_TRUE(std::isnan(States::musicVolume));
    EXPECT_TRUE(std::isnan(States::musicStart));
    EXPECT_EQ(States::masterVolume, 1.0);
    EXPECT_TRUE(States::musicName.isNull());

    // Keeps the raw pointer so the checks after the writes and after reset() can prove the same
    // table object survives and only its fields change.
    states::StatesMajak* majak = States::Majak.get();
    States::Majak->balonek = 3;
    States::Majak->napity = true;
    States::Tuleni->fukNavic = 4;
    States::Kompotarna->rozdvojka = 2;
    States::Kompotarna->ufonOpravuje = true;
    EXPECT_EQ(States::Majak.get(), majak);  // a scene that comes back sees the change
    EXPECT_EQ(States::Majak->balonek, 3);

    // reset() is called on a temporary, yet it changes the static tables shared by every scene:
    // balonek goes 3 to 1, fukNavic 4 to 0.
    States().reset();
    EXPECT_EQ(States::Majak.get(), majak);
    EXPECT_EQ(States::Majak->balonek, 1);
    EXPECT_FALSE(States::Majak->napity);
    // konev and vidle were never written above but still read 1, so reset writes each field's
    // start value rather than undoing only the changes.
    EXPECT_EQ(States::Majak->konev, 1);
    EXPECT_EQ(States::Tuleni->fukNavic, 0);
    EXPECT_EQ(States::Tuleni->vidle, 1);
    EXPECT_EQ(States::Kompotarna->rozdvojka, 0);
    EXPECT_FALSE(States::Kompotarna->ufonOpravuje);

    EXPECT_STREQ(constatns::Items::sem, "IconSem");
    EXPECT_STREQ(constatns::Items::jing, "IconJingJang");
}

}  // namespace

namespace {

// What each entry does to the shared tables, starting from tables full of a visit's work.
TEST(States, TablesAreResetByTheirOwnScenesOnEntriesFromOutsideTheirGroup) {
    // Each case is the scene entered, where the player came from, and which tables must be back at
    // start values; balonek3 marks entries that leave both balonek fields at 3.
    struct Case {
        const char* scene;
        const char* arrival;  // null: a save slot loaded from the menu
        bool majakReset, tuleniReset, kompotarnaReset, balonek3;
    };
    for (const Case& c : std::vector<Case>{
             {"Majak", "Les", true, true, false, false},
             {"Majak", "Tuleni", false, false, false, false},
             {"Majak", "TuleniBalon", false, false, false, false},
             {"Majak", nullptr, true, true, false, false},
             {"Tuleni", "Majak", false, false, false, false},
             {"Tuleni", "Load", true, true, false, true},
             {"Tuleni", nullptr, true, true, false, true},
             {"Kompotarna", "Sopouch", false, false, true, false},
             {"Kompotarna", nullptr, false, false, true, false},
             {"Kompotarna", "Strojovna", false, false, false, false},
             {"Kompotarna", "Kanal", false, false, false, false},
             {"Kanalizace", "Lednicka", false, false, false, false},
             {"Strojovna", "Budoar", false, false, false, false},
             {"Poklop", "Intro", false, false, false, false},
         }) {
        SCOPED_TRACE(std::string(c.scene) + " from " + (c.arrival ? c.arrival : "(none)"));
        // Every pass refills the tables with non-start values, so a case never depends on what the
        // case before it left behind.
        States::Majak->balonek = 2;
        States::Majak->napity = true;
        States::Majak->nasaty = 3;
        States::Tuleni->balonek = 2;
        States::Tuleni->vidle = 2;
        States::Tuleni->fukNavic = 5;
        States::Kompotarna->baterka = true;
        States::Kompotarna->rozdvojka = 2;
        // A missing arrival is passed as a null lang::String, not as an empty one.
        States::resetTablesOnArrival(c.scene, c.arrival ? lang::String(c.arrival) : lang::String());
        // Tuleni from "Load" has balonek3 set, so balonek reads 3 while the other fields are
        // reset; Majak from Les reads 1, Majak from Tuleni keeps 2.
        EXPECT_EQ(States::Majak->balonek, c.balonek3 ? 3 : c.majakReset ? 1 : 2);
        EXPECT_EQ(States::Majak->napity, !c.majakReset);
        EXPECT_EQ(States::Majak->nasaty, c.majakReset ? 0 : 3);
        EXPECT_EQ(States::Tuleni->balonek, c.balonek3 ? 3 : c.tuleniReset ? 1 : 2);
        EXPECT_EQ(States::Tuleni->vidle, c.tuleniReset ? 1 : 2);
        EXPECT_EQ(States::Tuleni->fukNavic, c.tuleniReset ? 0 : 5);
        EXPECT_EQ(States::Kompotarna->baterka, !c.kompotarnaReset);
        EXPECT_EQ(States::Kompotarna->rozdvojka, c.kompotarnaReset ? 0 : 2);
    }
}

}  // namespace
