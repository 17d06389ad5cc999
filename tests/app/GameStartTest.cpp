// kelpmoor2 runs the game: it refuses a data root without level data, naming the file it looked
// for, with level data goes from the loader to the first scene, and with damaged level data ends
// in the fatal-error box and a failing status.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/GameStart.h"
#include "core/Global.h"
#include "engine/core/Engine.h"
#include "host/display/Sprite.h"
#include "host/display/Stage.h"
#include "host/text/TextField.h"
#include "lvl/LevelWriter.h"
#include "support/Golden.h"
#include "support/ShellFixture.h"
#include "support/TemporaryDirectory.h"
#include "support/TraceCapture.h"
#include "Kelpmoor2.h"

namespace {

using app::GameStart;

// A data root holding the two levels the game loads first, empty, under `dir`; the run's options
// from these arguments, with the data and storage directories in `dir` and no platform services.
app::CommandLine::Options emptyGame(const km2test::TemporaryDirectory& dir, std::vector<std::string> arguments) {
    const std::filesystem::path data = std::filesystem::path(dir.path()) / "Data";
    km2test::writeEmptyLevel(data, "Univerzal");
    km2test::writeEmptyLevel(data, "Logo");
    arguments.insert(arguments.end(), {"--services", "none", "--data", dir.path(), "--storage", dir.file("storage")});
    app::CommandLine::Options options;
    std::string error;
    EXPECT_TRUE(app::CommandLine::parse(arguments, options, error)) << error;
    return options;
}

TEST(GameStart, LevelDataIsLookedForUnderTheDataRoot) {
    km2test::TemporaryDirectory dir;
    const std::string missing = GameStart::missingLevelData(dir.path());
    EXPECT_EQ(missing, dir.path() + "/Data/rgba/Univerzal_A.lvl");
    km2test::writeEmptyLevel(std::filesystem::path(dir.path()) / "Data", "Univerzal");
    EXPECT_EQ(GameStart::missingLevelData(dir.path()), "");
}

TEST(GameStart, AHeadlessRunGoesFromTheLoaderToTheFirstScene) {
    km2test::TemporaryDirectory dir;
    const app::CommandLine::Options options = emptyGame(dir, {"--headless", "--frames", "60"});
    std::ostringstream out, err;
    GameStart game;
    {
        app::Application application(options, out, err);
        game.attach(application);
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
    const app::CommandLine::Options options =
        emptyGame(dir, {"--headless", "--frames", "150", "--lose-context-after", "90"});
    std::ostringstream out, err;
    GameStart game;
    {
        app::Application application(options, out, err);
        game.attach(application);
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

// A damaged pack stops the game at the fatal-error box. The run still writes the screenshot with
// the box in it, then fails with its own status, so a script that only looks at the status sees it.
TEST(GameStart, AHeadlessRunOnDamagedLevelDataWritesTheBoxAndFails) {
    km2test::TraceCapture trace;
    km2test::TemporaryDirectory dir;
    const app::CommandLine::Options options =
        emptyGame(dir, {"--headless", "--frames", "30", "--screenshot", dir.file("shot.png")});
    lvl::LevelWriter(lvl::LevelWriter::NoHeader{})
        .raw(std::string_view("LVM"))
        .save(std::filesystem::path(dir.path()) / "Data/rgba/Logo_A.lvl");
    std::ostringstream out, err;
    GameStart game;
    {
        app::Application application(options, out, err);
        game.attach(application);
        // The documented status: neither success nor 2 (bad arguments, no level data).
        EXPECT_EQ(application.run(), 3) << err.str();
        EXPECT_NE(err.str().find("the run ended in a fatal error (exit status 3)"), std::string::npos) << err.str();
        EXPECT_NE(out.str().find("screenshot written"), std::string::npos) << out.str();
        ASSERT_TRUE(game.fatalErrorShown());

        // The box as the engine placed it, and the written picture showing it there.
        host::display::Sprite* overlay = game.main()->mEngine->nativeOverlay();
        ASSERT_TRUE(overlay && overlay->numChildren() > 0);
        auto* box = dynamic_cast<host::text::TextField*>(overlay->getChildAt(overlay->numChildren() - 1).get());
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text().rfind("Invalid LVL file! (header 4C 56 4D in rgba/Logo_A at 3)", 0), 0u) << box->text();
        const auto bounds = box->getBounds(&application.nativeStage());
        const auto shot = km2test::readPng(options.screenshot);
        ASSERT_TRUE(shot) << "no screenshot at " << options.screenshot;
        ASSERT_EQ(shot->width(), application.nativeStage().stageWidth());
        const int x0 = static_cast<int>(bounds.x), y0 = static_cast<int>(bounds.y);
        const int x1 = static_cast<int>(bounds.x + bounds.width), y1 = static_cast<int>(bounds.y + bounds.height);
        ASSERT_GT(x1 - x0, 100);
        ASSERT_GT(y1 - y0, 10);
        int red = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) red += shot->getPixel32(x, y) == 0xFFAA0000u;
        EXPECT_GT(red, (x1 - x0) * (y1 - y0) / 2);
        game.stop();
        EXPECT_FALSE(game.fatalErrorShown());
    }
}

}  // namespace
