// Part of the whole-game walk played from its own start, with the tables it expects.

#include <gtest/gtest.h>

#include <string>

#include "States.h"
#include "core/Global.h"
#include "gui/Menu.h"
#include "host/filesystem/File.h"
#include "host/platform/StorageFile.h"
#include "scenes/Budoar.h"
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
    ASSERT_NO_FATAL_FAILURE(walkBudoar());
    ASSERT_NO_FATAL_FAILURE(walkPoklopDeparture());
    ASSERT_NO_FATAL_FAILURE(walkPlanina());
    ASSERT_NO_FATAL_FAILURE(walkLesFirst());
    ASSERT_NO_FATAL_FAILURE(walkNora());
    ASSERT_NO_FATAL_FAILURE(walkLesBack());
    ASSERT_NO_FATAL_FAILURE(walkMajakFirst());
    ASSERT_NO_FATAL_FAILURE(walkTuleni());
    ASSERT_NO_FATAL_FAILURE(walkMajakBack());
    ASSERT_NO_FATAL_FAILURE(walkKonec());
    EXPECT_TRUE(heard(R"(startScene("Logo", "Konec"))")) << dump();
    // The ending is the level to resume, but it has no slot: the save keeps the seals, the last
    // slot reached and the last one saved.
    EXPECT_EQ(game::States::resumeLevel, 12);
    EXPECT_EQ(game::States::maxLevel, 11);
    EXPECT_EQ(saveFile(), gui::Menu::saveFileBytes(11, 11));
}

}  // namespace
