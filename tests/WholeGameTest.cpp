// The whole game as one playthrough on the headless runtime with the real level set: a first start
// walked from the logo through every location in the order the game leads to the ending and back
// to the logo, each visit checking its exit, achievement, save and tables (tests/support/GameWalk*);
// then the game quits and a second start continues from the save.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "States.h"
#include "core/Global.h"
#include "scenes/Logo.h"
#include "scenes/Tuleni.h"
#include "support/GameWalk.h"

namespace {

using core::Global;

class WholeGame : public km2test::GameWalk {};

TEST_F(WholeGame, FromAFirstStartToTheEndingAndOnFromTheSave) {
    boot("Logo");
    // Every step checks its exit, the achievement, the save and the tables it changes.
    ASSERT_NO_FATAL_FAILURE(walkOpening());
    ASSERT_NO_FATAL_FAILURE(walkPantryGroup());
    ASSERT_NO_FATAL_FAILURE(walkToTheEnd());

    // Back at the logo after the ending.
    ASSERT_TRUE(scene<scenes::Logo>()) << dump();
    EXPECT_EQ(Global::instance().lastScenePosition, "Konec");
    // Every level of the level table reported itself on the way, in the order of the table, and
    // the ending last.
    const std::vector<std::string>& reported = achievementsSoFar();
    std::vector<std::string> firstTimes;
    for (const std::string& name : reported) {
        if (std::find(firstTimes.begin(), firstTimes.end(), name) == firstTimes.end()) firstTimes.push_back(name);
    }
    std::vector<std::string> expected = Global::levelNames;
    expected.push_back("Konec");
    EXPECT_EQ(firstTimes, expected);
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), "Konec");
    // The ending is the level to resume in this run, but it has no slot: the save keeps the seals.
    EXPECT_EQ(game::States::resumeLevel, 12);
    EXPECT_EQ(game::States::maxLevel, 11);
    expectSavedAs(11, 11, "after the ending");

    // The player quits at the logo and starts the game again: the save leads back to the seals,
    // with every slot offered and nothing of the last run's tables or arrival.
    ASSERT_NO_FATAL_FAILURE(restart());
    ASSERT_TRUE(scene<scenes::Logo>()) << dump();
    EXPECT_EQ(game::States::resumeLevel, 11);
    EXPECT_EQ(game::States::maxLevel, 11);
    EXPECT_TRUE(Global::instance().lastScenePosition.isNull());
    EXPECT_FALSE(game::States::Majak->napity) << "a new process starts with fresh tables";
    EXPECT_FALSE(game::States::Majak->natankoval);
    ASSERT_NO_FATAL_FAILURE(walkLogoTo("Tuleni"));
    ASSERT_TRUE(scene<scenes::Tuleni>()) << dump();
    EXPECT_TRUE(heard(R"(startScene("Tuleni", "Logo"))")) << dump();
    EXPECT_EQ(game::States::resumeLevel, 11);
    EXPECT_EQ(game::States::maxLevel, 11);
    expectSaved("at the seals again");
}

}  // namespace
