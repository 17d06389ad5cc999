// kelpmoor2 runs the game: it refuses a data root without level data, naming the file it looked
// for, and with level data goes from the loader to the first scene.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/Application.h"
#include "app/GameStart.h"
#include "core/Global.h"
#include "support/ShellFixture.h"
#include "support/TemporaryDirectory.h"

namespace {

using app::GameStart;

TEST(GameStart, LevelDataIsLookedForUnderTheDataRoot) {
    km2test::TemporaryDirectory dir;
    const std::string missing = GameStart::missingLevelData(dir.path());
    EXPECT_EQ(missing, dir.path() + "/Data/rgba/Univerzal_A.lvl");
    km2test::writeEmptyLevel(std::filesystem::path(dir.path()) / "Data", "Univerzal");
    EXPECT_EQ(GameStart::missingLevelData(dir.path()), "");
}

TEST(GameStart, AHeadlessRunGoesFromTheLoaderToTheFirstScene) {
    km2test::TemporaryDirectory dir;
    const std::filesystem::path data = std::filesystem::path(dir.path()) / "Data";
    km2test::writeEmptyLevel(data, "Univerzal");
    km2test::writeEmptyLevel(data, "Logo");
    app::CommandLine::Options options;
    options.headless = true;
    options.frames = 60;
    options.services = "none";
    options.dataDirectory = dir.path();
    options.storageDirectory = dir.file("storage");
    std::ostringstream out, err;
    GameStart game;
    {
        app::Application application(options, out, err);
        application.setStart([&game](app::Application& a) { game(a); });
        EXPECT_EQ(application.run(), 0) << err.str();
        ASSERT_TRUE(core::Global::currentScene);
        EXPECT_EQ(core::Global::currentLevel, "Logo");
        EXPECT_FALSE(game.main()->LoaderIntro);  // the loader is gone
        EXPECT_TRUE(game.main()->mEngine->isStarted());
        game.stop();
        EXPECT_FALSE(core::Global::hasInstance());
    }
}

}  // namespace
