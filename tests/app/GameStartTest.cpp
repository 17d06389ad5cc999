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
#include "support/TraceCapture.h"
#include "Kelpmoor2.h"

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

TEST(GameStart, ADeviceLostAfterNFramesIsRestoredAndTheGameRunsOn) {
    km2test::TraceCapture trace;
    km2test::TemporaryDirectory dir;
    const std::filesystem::path data = std::filesystem::path(dir.path()) / "Data";
    km2test::writeEmptyLevel(data, "Univerzal");
    km2test::writeEmptyLevel(data, "Logo");
    std::string error;
    app::CommandLine::Options options;
    ASSERT_TRUE(app::CommandLine::parse({"--headless", "--frames", "150", "--lose-context-after", "90", "--services",
                                         "none", "--data", dir.path(), "--storage", dir.file("storage")},
                                        options, error))
        << error;
    std::ostringstream out, err;
    GameStart game;
    {
        app::Application application(options, out, err);
        application.setStart([&game](app::Application& a) { game(a); });
        EXPECT_EQ(application.run(), 0) << err.str();
        EXPECT_NE(trace.text().find("[kelpmoor2] the GPU device is lost after 90 frames"), std::string::npos);
        EXPECT_NE(trace.text().find("will restoreContext"), std::string::npos);
        EXPECT_NE(trace.text().find("sAssetsPacksToPreload: rgba/Logo_A,rgba/Logo_B,rgba/Univerzal_A,rgba/Univerzal_B"), std::string::npos);
        ASSERT_TRUE(core::Global::currentScene);
        EXPECT_EQ(core::Global::currentLevel, "Logo");
        EXPECT_TRUE(game.main()->mEngine->isStarted());
        EXPECT_TRUE(core::Global::instance().kelpmoorRoot->visible());
        EXPECT_FALSE(game.main()->LoaderVerov);
        game.stop();
    }
}

}  // namespace
