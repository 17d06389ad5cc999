// Part of the whole-game walk played from its own start, with the tables it expects.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "States.h"
#include "core/Global.h"
#include "gui/Menu.h"
#include "host/filesystem/File.h"
#include "host/platform/StorageFile.h"
#include "scenes/Budoar.h"
#include "scenes/Majak.h"
#include "scenes/Tuleni.h"
#include "support/GameWalk.h"

namespace {

// The walk reaches the boudoir from the machine room with every level up to it reached and the
// pantry group's table as its last step leaves it (the alien done repairing).
class GameWalkCoast : public km2test::GameWalk {
protected:
    void bootAtTheBoudoir() {
        states::StatesKompotarna& pantry = *game::States::Kompotarna;
        pantry.poklop = true;
        pantry.rozdvojka = 2;
        pantry.baterka = true;
        pantry.vodaZavrena = true;
        pantry.poklop2 = true;
        boot("Budoar", "Strojovna", {.resumeLevel = 6, .maxLevel = 6});
        ASSERT_TRUE(scene<scenes::Budoar>()) << dump();
    }
    void bootAtTheLighthouse() {
        boot("Majak", "Les", {.resumeLevel = 10, .maxLevel = 10});
        ASSERT_TRUE(scene<scenes::Majak>()) << dump();
    }
    // The bytes of the save file as the game wrote it last.
    static std::string saveFile() {
        const auto& directory = gui::Menu::saveDirectory;
        if (!directory) return "(no save directory)";
        std::string bytes, error;
        const auto read = host::platform::StorageFile::read(
            directory->resolvePath(core::Global::saveFileName)->nativePath(), bytes, error);
        return read == host::platform::StorageFile::Read::Ok ? bytes : "(unreadable: " + error + ")";
    }
};

TEST_F(GameWalkCoast, FromTheBoudoirThroughTheFlightTheForestAndTheLighthouseToTheEnding) {
    ASSERT_NO_FATAL_FAILURE(bootAtTheBoudoir());
    ASSERT_NO_FATAL_FAILURE(walkToTheEnd());
    EXPECT_TRUE(heard(R"(startScene("Logo", "Konec"))")) << dump();
    // The ending is the level to resume, but it has no slot: the save keeps the seals, the last
    // slot reached and the last one saved.
    EXPECT_EQ(game::States::resumeLevel, 12);
    EXPECT_EQ(game::States::maxLevel, 11);
    EXPECT_EQ(saveFile(), gui::Menu::saveFileBytes(11, 11));
}

// Back from the seals the tables hold what the round trip left (the balloon taken, the pitchfork
// down); a slot from the menu starts its level afresh instead: the seals' slot resets both
// tables and puts the limp balloon on the chimney, the lighthouse's slot resets both and puts
// the balloon back on its stand.
TEST_F(GameWalkCoast, SaveSlotsInTheMiddleOfTheRoundTrip) {
    ASSERT_NO_FATAL_FAILURE(bootAtTheLighthouse());
    ASSERT_NO_FATAL_FAILURE(walkMajakFirst());
    ASSERT_NO_FATAL_FAILURE(walkTuleni());
    ASSERT_TRUE(scene<scenes::Majak>());
    ASSERT_EQ(game::States::Majak->balonek, 3);
    ASSERT_EQ(game::States::Tuleni->vidle, 2);

    ASSERT_NO_FATAL_FAILURE(loadSaveSlot(11));
    auto* seals = scene<scenes::Tuleni>();
    ASSERT_TRUE(seals);
    EXPECT_TRUE(core::Global::instance().lastScenePosition.isNull());
    EXPECT_EQ(game::States::Tuleni->balonek, 3);
    EXPECT_EQ(game::States::Tuleni->vidle, 1) << "the pitchfork hangs again";
    EXPECT_EQ(game::States::Tuleni->fukNavic, 0);
    EXPECT_EQ(game::States::Majak->balonek, 3) << "the balloon counts as brought";
    EXPECT_EQ(seals->animBalonek->currentFrame(), 3) << "limp on the chimney";
    EXPECT_EQ(seals->animVidle->currentFrame(), 1);
    EXPECT_EQ(calls("addAchievement"), std::vector<std::string>{}) << "the seals count once the balloon goes on";
    EXPECT_EQ(game::States::resumeLevel, 11);
    EXPECT_EQ(game::States::maxLevel, 11);

    ASSERT_NO_FATAL_FAILURE(loadSaveSlot(10));
    auto* lighthouse = scene<scenes::Majak>();
    ASSERT_TRUE(lighthouse);
    EXPECT_EQ(game::States::Majak->balonek, 1);
    EXPECT_EQ(game::States::Tuleni->balonek, 1);
    EXPECT_EQ(game::States::Tuleni->vidle, 1);
    EXPECT_EQ(lighthouse->animBalonek->currentFrame(), 1) << "the balloon on its stand";
    EXPECT_TRUE(achieved("Majak")) << dump();
    EXPECT_EQ(game::States::resumeLevel, 10);
    EXPECT_EQ(game::States::maxLevel, 11) << "the seals stay reached";
    ASSERT_TRUE(until("NaA")) << dump();
    EXPECT_TRUE(enabled("Balonek")) << "the balloon can be fetched again";
}

}  // namespace
