// Part of the whole-game walk played from its own start, with the tables it expects.

#include <gtest/gtest.h>

#include "States.h"
#include "core/Global.h"
#include "scenes/Kanalizace.h"
#include "scenes/Kompotarna.h"
#include "support/GameWalk.h"

namespace {

states::StatesKompotarna& table() { return *game::States::Kompotarna; }

// The walk reaches the pantry from the gnome's flat with the intro, the hatch, the snail's
// asteroid and the flat behind it (slots 0 to 3), and nothing of the pantry group set yet.
class GameWalkPantry : public km2test::GameWalk {
protected:
    void bootAtThePantry() {
        boot("Kompotarna", "Sopouch", {.resumeLevel = 3, .maxLevel = 3});
        ASSERT_TRUE(scene<scenes::Kompotarna>()) << dump();
    }
};

TEST_F(GameWalkPantry, FromThePantryThroughTheSewerAndTheMachineRoomToTheBoudoir) {
    ASSERT_NO_FATAL_FAILURE(bootAtThePantry());
    ASSERT_NO_FATAL_FAILURE(walkPantryGroup());
    EXPECT_TRUE(heard(R"(startScene("Budoar", "Strojovna"))")) << dump();
    EXPECT_EQ(core::Global::currentLevel, "Budoar");
}

// In the middle of the group the menu's slots start its levels afresh: the pantry's slot resets
// the shared table, the sewer's slot builds the full sewer with the battery in hand.
TEST_F(GameWalkPantry, SaveSlotsInTheMiddleOfTheGroup) {
    ASSERT_NO_FATAL_FAILURE(bootAtThePantry());
    ASSERT_NO_FATAL_FAILURE(walkPantry1());
    ASSERT_NO_FATAL_FAILURE(walkPantry2());
    ASSERT_NO_FATAL_FAILURE(walkPantry3());
    ASSERT_NO_FATAL_FAILURE(walkPantry4());
    ASSERT_NO_FATAL_FAILURE(walkPantry5());
    ASSERT_TRUE(scene<scenes::Kanalizace>());
    ASSERT_TRUE(table().poklop && table().baterka);

    ASSERT_NO_FATAL_FAILURE(loadSaveSlot(4));
    ASSERT_TRUE(scene<scenes::Kompotarna>());
    EXPECT_TRUE(core::Global::instance().lastScenePosition.isNull());
    EXPECT_FALSE(table().poklop);
    EXPECT_EQ(table().rozdvojka, 0);
    EXPECT_FALSE(table().baterka);
    EXPECT_TRUE(enabled("Snura")) << "the fridge stands unplugged";
    EXPECT_EQ(game::States::resumeLevel, 4);
    EXPECT_EQ(game::States::maxLevel, 5) << "the sewer stays reached";

    ASSERT_NO_FATAL_FAILURE(loadSaveSlot(5));
    auto* sewer = scene<scenes::Kanalizace>();
    ASSERT_TRUE(sewer);
    EXPECT_TRUE(sewer->animKolo) << "Scene2";
    EXPECT_TRUE(table().baterka);
    EXPECT_FALSE(table().poklop) << "the slot does not bring back what the pantry reset";
    EXPECT_TRUE(achieved("Kanalizace")) << dump();
    EXPECT_EQ(game::States::resumeLevel, 5);
    EXPECT_EQ(game::States::maxLevel, 5);
}

}  // namespace
