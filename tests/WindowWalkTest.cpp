// The opening of the game in the real window: a first start walked from the logo through the
// intro to the hub asteroid and on to the snail, once on the SDL window back end (on a display
// server, OpenGL, the window's compositor; CI runs it under Xvfb) and once headless on the GL
// device, with the same touches on the same stepped clock. The picture at every arrival (once
// the arrival's fade-in is over) goes to <build>/window-walk/<n>-<Scene>.png; each must show
// something, differ from the one before, and look like the headless picture of the same arrival.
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
#include "support/Playthrough.h"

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

// One run of the opening, headless or in the window (open one before play()).
class OpeningRun : public km2test::Playthrough {
public:
    OpeningRun() { runtime.stage().setStageSize(kWidth, kHeight); }
    void TestBody() override {}

    using Playthrough::useGl;
    using Playthrough::useWindow;

    // Logo -> Intro -> Poklop -> Snekoun as a first start: the logo tapped once it rests, the
    // kennel tapped in the intro, the aphid carried to the tendril that holds the gnome and the
    // gnome sent on to the snail. Each arrival is recorded once its fade-in is over.
    void play(std::vector<Arrival>& arrivals) {
        boot("Logo");
        arrived(arrivals, "Logo");
        ASSERT_TRUE(until("Logo")) << dump();
        tap("Logo");
        ASSERT_TRUE(until("LogoPryc")) << dump();

        ASSERT_TRUE(untilScene("Intro")) << dump();
        arrived(arrivals, "Intro");
        ASSERT_TRUE(until("UfonTrha")) << dump();
        tap("Bouda");
        ASSERT_TRUE(until("UfouniPryc")) << dump();
        fadeEnd();
        fadeEnd();
        ASSERT_TRUE(until("Leti")) << dump();
        fadeEnd();
        ASSERT_TRUE(until("RaketyMizi")) << dump();

        ASSERT_TRUE(untilScene("Poklop")) << dump();
        arrived(arrivals, "Poklop");
        ASSERT_TRUE(until("Lapeny", 15)) << dump();
        // The aphid hangs 60 points (scaled for the screen) above the finger: aim it at the drop.
        host::geom::Point drop = centreOf("MsiceDrop");
        drop.y += 60 * core::Global::scaleByDPI();
        dragTo("Msice", drop, 40);
        ASSERT_TRUE(until("Pusteny")) << dump();
        tap("P0");
        ASSERT_TRUE(until("OdchodSnekoun")) << dump();

        ASSERT_TRUE(untilScene("Snekoun")) << dump();
        arrived(arrivals, "Snekoun");
    }

private:
    void arrived(std::vector<Arrival>& arrivals, const std::string& scene) {
        fadeEnd();
        auto* window = dynamic_cast<host::sdl::SdlRuntime*>(host::Runtime::current());
        ASSERT_TRUE(!window || window->steppedClock());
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

TEST(WindowWalk, TheOpeningInTheWindowLooksAsOnTheHeadlessGpu) {
    const std::vector<std::string> scenes = {"Logo", "Intro", "Poklop", "Snekoun"};
    std::vector<Arrival> window, headless;
    std::string why;
    {
        OpeningRun run;
        if (!run.useWindow(&why)) {
            if (windowRequired()) FAIL() << "KM2_REQUIRE_WINDOW is set but no window opens: " << why;
            GTEST_SKIP() << "no window with an OpenGL 3.3 context here: " << why;
        }
        run.play(window);
    }
    if (HasFatalFailure()) return;
    {
        OpeningRun run;
        if (!run.useGl(&why)) {
            if (windowRequired()) FAIL() << "KM2_REQUIRE_WINDOW is set but there is no headless OpenGL: " << why;
            GTEST_SKIP() << "no EGL/OpenGL 3.3 context for the headless pictures: " << why;
        }
        run.play(headless);
    }
    if (HasFatalFailure()) return;
    ASSERT_EQ(window.size(), scenes.size());
    ASSERT_EQ(headless.size(), scenes.size());

    const std::filesystem::path dir = pictureDir();
    std::filesystem::create_directories(dir);
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        const std::string name = std::to_string(i + 1) + "-" + scenes[i];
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

}  // namespace
