// Part of the whole-game walk played from its own start, with the tables it expects: the opening
// from a first start to the pantry, and second starts of the game that continue from the save.

#include <gtest/gtest.h>

#include <string>

#include "States.h"
#include "core/Global.h"
#include "gui/Menu.h"
#include "scenes/Kompotarna.h"
#include "scenes/Logo.h"
#include "support/GameWalk.h"

namespace {

using core::Global;

class GameWalkOpening : public km2test::GameWalk {
protected:
    // After a second start: the logo has read the save, and the menu offers the slots up to the
    // highest reached (and no further).
    void expectStartedFromTheSave(std::int32_t resumeLevel, std::int32_t maxLevel) {
        ASSERT_TRUE(scene<scenes::Logo>()) << dump();
        EXPECT_TRUE(heard(R"(startScene("Logo", null))")) << dump();
        EXPECT_EQ(game::States::resumeLevel, resumeLevel) << "the slot to resume, read from the save";
        EXPECT_EQ(game::States::maxLevel, maxLevel) << "the highest slot, read from the save";
        gui::Menu* menu = Global::instance().guiMenu.get();
        ASSERT_TRUE(menu && menu->menuSlots) << "no menu";
        for (std::int32_t slot = 0; slot <= maxLevel + 1 && slot < menu->menuSlots->numChildren(); ++slot) {
            const bool reached = menu->menuSlots->getChildAt(slot)->name() == "Slot" + std::to_string(slot);
            EXPECT_EQ(reached, slot <= maxLevel) << "slot " << slot;
        }
        // Nothing of where the last run stood: a start has no arrival.
        EXPECT_TRUE(Global::instance().lastScenePosition.isNull());
    }
};

TEST_F(GameWalkOpening, AFirstStartGoesFromTheLogoToThePantryAndSavesEachLevelReached) {
    boot("Logo");
    ASSERT_NO_FATAL_FAILURE(walkOpening());
    // Where the pantry walk starts: the pantry from the pipes, with its own slot reached and saved.
    ASSERT_TRUE(scene<scenes::Kompotarna>());
    EXPECT_EQ(core::Global::currentLevel, "Kompotarna");
    EXPECT_EQ(Global::instance().lastScenePosition, "Sopouch");
    EXPECT_EQ(game::States::resumeLevel, 4);
    EXPECT_EQ(game::States::maxLevel, 4);
    expectSaved("in the pantry");
    // The state the pantry walk boots into: its first step plays on from here.
    ASSERT_NO_FATAL_FAILURE(walkPantry1());
}

// The game quits in the boiler room and starts again: the logo's continue leads to the snail, the
// walk goes on from there to the pipes; it quits there and starts again, and goes on to the pantry.
TEST_F(GameWalkOpening, ASecondStartContinuesAtTheLevelTheSaveHolds) {
    boot("Logo");
    ASSERT_NO_FATAL_FAILURE(walkLogo());
    ASSERT_NO_FATAL_FAILURE(walkIntro());
    ASSERT_NO_FATAL_FAILURE(walkPoklopFirst());

    ASSERT_NO_FATAL_FAILURE(restart());
    ASSERT_NO_FATAL_FAILURE(expectStartedFromTheSave(2, 2));
    ASSERT_NO_FATAL_FAILURE(walkLogoTo("Snekoun"));
    // Not the intro: the logo's music goes with the fade, as for every saved level.
    EXPECT_TRUE(heard(R"(zatmeni(true, 0.9, "Snekoun", "Logo", true))")) << dump();
    EXPECT_TRUE(heard(R"(startScene("Snekoun", "Logo"))")) << dump();
    EXPECT_TRUE(achieved("Snekoun")) << dump();
    EXPECT_EQ(game::States::resumeLevel, 2);
    EXPECT_EQ(game::States::maxLevel, 2);
    expectSaved("in the boiler room again");
    ASSERT_NO_FATAL_FAILURE(walkSnekoun());
    ASSERT_NO_FATAL_FAILURE(walkPoklopBack());

    ASSERT_NO_FATAL_FAILURE(restart());
    ASSERT_NO_FATAL_FAILURE(expectStartedFromTheSave(3, 3));
    ASSERT_NO_FATAL_FAILURE(walkLogoTo("Sopouch"));
    EXPECT_TRUE(achieved("Sopouch")) << dump();
    ASSERT_NO_FATAL_FAILURE(walkSopouch());
    ASSERT_TRUE(scene<scenes::Kompotarna>());
    EXPECT_EQ(game::States::resumeLevel, 4);
    EXPECT_EQ(game::States::maxLevel, 4);
    expectSaved("in the pantry");
}

}  // namespace
