// Parts of the whole-game walk in the real window: the opening (a first start from the logo through
// the intro to the hub asteroid and on to the snail) and the coast (the lighthouse, the seals, the
// lighthouse again and the ending), each once on the SDL window back end (on a display server,
// OpenGL, the window's compositor; CI runs it under Xvfb) and once headless on the GL device, with
// the same touches on the same stepped clock. The picture at every arrival (once the arrival's
// fade-in is over) goes to <build>/window-walk/<n>-<Scene>.png; each must show something, differ
// from the one before, and look like the headless picture of the same arrival.
//
// Without a display server or OpenGL the test skips with the reason; with KM2_REQUIRE_WINDOW set
// (the ctest entry that runs it under xvfb-run sets it) a skip is a failure instead, so that the
// window run cannot quietly stop running.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Global.h"
#include "host/Runtime.h"
#include "host/display/BitmapData.h"
#include "host/display/PngWriter.h"
#include "host/display/Stage.h"
#include "host/sdl/SdlRuntime.h"
#include "host/sdl/Window.h"
#include "support/Golden.h"
#include "support/GameWalk.h"

namespace {

using host::display::BitmapData;

// Small enough for the software GL of a CI machine, large enough to see the scene.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct Arrival {
    std::string scene;
    lang::Ref<BitmapData> picture;
    double gameTime = 0;  // the game clock (ms) when the picture was taken
    std::string records;  // what the scenes asked of the shell up to there
    std::string runtime;  // "headless", or the window's video driver ("x11", ...)
};

// One run of a part of the whole-game walk, headless or in the window (open one before play()).
class WalkRun : public km2test::GameWalk {
public:
    enum class Part { Opening, Coast };

    WalkRun() { runtime.stage().setStageSize(kWidth, kHeight); }
    void TestBody() override {}

    using Playthrough::useGl;
    using Playthrough::useWindow;

    // The opening: Logo -> Intro -> Poklop -> Snekoun as a first start. The coast: the lighthouse
    // from the forest, the seals, the lighthouse again and the ending. Each arrival is recorded
    // once its fade-in is over.
    void play(Part part, std::vector<Arrival>& arrivals) {
        if (part == Part::Opening) {
            boot("Logo");
            arrived(arrivals, "Logo");
            ASSERT_NO_FATAL_FAILURE(walkLogo());
            arrived(arrivals, "Intro");
            ASSERT_NO_FATAL_FAILURE(walkIntro());
            arrived(arrivals, "Poklop");
            ASSERT_NO_FATAL_FAILURE(walkPoklopFirst());
            arrived(arrivals, "Snekoun");
        } else {
            boot("Majak", "Les", {.resumeLevel = 10, .maxLevel = 10});
            arrived(arrivals, "Majak");
            ASSERT_NO_FATAL_FAILURE(walkMajakFirst());
            arrived(arrivals, "Tuleni");
            ASSERT_NO_FATAL_FAILURE(walkTuleni());
            arrived(arrivals, "Majak");
            ASSERT_NO_FATAL_FAILURE(walkMajakBack());
            arrived(arrivals, "Konec");
        }
    }

private:
    void arrived(std::vector<Arrival>& arrivals, const std::string& scene) {
        fadeEnd();
        auto* window = dynamic_cast<host::sdl::SdlRuntime*>(host::Runtime::current());
        ASSERT_TRUE(!window || window->steppedClock());
        ASSERT_EQ(core::Global::currentLevel, scene) << dump();
        arrivals.push_back({scene, screenshot(), host::Runtime::current()->now(), dump(),
                            window ? window->window().driverName() : "headless"});
    }
};

bool windowRequired() {
    const char* v = std::getenv("KM2_REQUIRE_WINDOW");
    return v && *v && std::string(v) != "0";
}

std::filesystem::path pictureDir() {
    const char* dir = std::getenv("KM2_WINDOW_WALK_DIR");
    return dir && *dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path() / "km2-window-walk";
}

// Plays the part in the window and headless on the GL device and compares the arrivals; the
// pictures go to <dir>/<first>-<n>-<Scene>.png (and .headless.png beside them).
void walkInBoth(WalkRun::Part part, const std::vector<std::string>& scenes, int first) {
    std::vector<Arrival> window, headless;
    std::string why;
    {
        WalkRun run;
        if (!run.useWindow(&why)) {
            if (windowRequired()) FAIL() << "KM2_REQUIRE_WINDOW is set but no window opens: " << why;
            GTEST_SKIP() << "no window with an OpenGL 3.3 context here: " << why;
        }
        run.play(part, window);
    }
    if (::testing::Test::HasFatalFailure() || ::testing::Test::IsSkipped()) return;
    {
        WalkRun run;
        if (!run.useGl(&why)) {
            if (windowRequired()) FAIL() << "KM2_REQUIRE_WINDOW is set but there is no headless OpenGL: " << why;
            GTEST_SKIP() << "no EGL/OpenGL 3.3 context for the headless pictures: " << why;
        }
        run.play(part, headless);
    }
    if (::testing::Test::HasFatalFailure() || ::testing::Test::IsSkipped()) return;
    ASSERT_EQ(window.size(), scenes.size());
    ASSERT_EQ(headless.size(), scenes.size());

    const std::filesystem::path dir = pictureDir();
    std::filesystem::create_directories(dir);
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        const std::string name = std::to_string(first + static_cast<int>(i)) + "-" + scenes[i];
        host::display::PngWriter::writeFile(*window[i].picture, (dir / (name + ".png")).string());
        host::display::PngWriter::writeFile(*headless[i].picture, (dir / (name + ".headless.png")).string());
    }

    for (std::size_t i = 0; i < scenes.size(); ++i) {
        SCOPED_TRACE(scenes[i] + " on " + window[i].runtime + " (pictures in " + dir.string() + ")");
        const BitmapData& shot = *window[i].picture;
        ASSERT_EQ(window[i].scene, scenes[i]);
        EXPECT_NE(window[i].runtime, "headless");
        EXPECT_EQ(headless[i].runtime, "headless");
        EXPECT_EQ(shot.width(), kWidth);
        EXPECT_EQ(shot.height(), kHeight);
        // The same touches on the same clock: the same run, to the frame and the call.
        EXPECT_EQ(window[i].gameTime, headless[i].gameTime);
        EXPECT_EQ(window[i].records, headless[i].records);

        EXPECT_GE(km2test::distinctColours(shot, 64), 64) << "the window shows (almost) one colour";
        if (i > 0) {
            const km2test::PictureDistance step = km2test::pictureDistance(*window[i - 1].picture, shot, 16);
            EXPECT_GT(step.differingShare, 0.2) << "the arrival looks like the one before";
        }
        // Another driver and the window's compositor: a few stray pixels, nothing that moved.
        const km2test::PictureDistance apart = km2test::pictureDistance(shot, *headless[i].picture, 24);
        EXPECT_LT(apart.differingShare, 0.01) << "mean channel difference " << apart.meanChannelDifference;
        EXPECT_LT(apart.meanChannelDifference, 2.0) << "share of differing pixels " << apart.differingShare;
    }
}

TEST(WindowWalk, TheOpeningInTheWindowLooksAsOnTheHeadlessGpu) {
    walkInBoth(WalkRun::Part::Opening, {"Logo", "Intro", "Poklop", "Snekoun"}, 1);
}

// The lighthouse and the seals, both visits of the lighthouse and the way into the ending.
TEST(WindowWalk, TheLighthouseAndTheSealsInTheWindowLookAsOnTheHeadlessGpu) {
    walkInBoth(WalkRun::Part::Coast, {"Majak", "Tuleni", "Majak", "Konec"}, 5);
}

}  // namespace
