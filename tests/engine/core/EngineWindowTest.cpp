// The engine in a real window: SDL's offscreen video driver (no display server needed) with an
// OpenGL context; the engine draws its stage through the window's compositor. Skipped where SDL
// cannot make such a window.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/StatsDisplay.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/text/TextField.h"
#include "host/display/BitmapData.h"
#include "host/display/Stage.h"
#include "host/sdl/SdlRuntime.h"
#include "host/sdl/Window.h"
#include "support/OffscreenWindow.h"
#include "support/TraceCapture.h"

namespace {

using engine::core::Engine;
using lang::Ref;

class WindowRoot : public engine::display::Sprite {
public:
    WindowRoot() {
        Ref<engine::display::Quad> quad = lang::make<engine::display::Quad>(100, 50, 0xFF0000);
        quad->setX(20);
        quad->setY(10);
        addChild(quad);
    }
};

TEST(EngineWindow, TheStageIsDrawnIntoTheWindow) {
    std::string why;
    std::unique_ptr<host::sdl::SdlRuntime> runtime = km2test::offscreenWindow(why);
    if (!runtime) GTEST_SKIP() << "no offscreen SDL window with OpenGL: " << why;

    km2test::TraceCapture trace;
    host::Runtime::setCurrent(runtime.get());
    runtime->stage().setColor(0x0000FF);
    Ref<Engine> engine = lang::make<Engine>(Engine::RootClass::of<WindowRoot>("WindowRoot"), &runtime->stage());
    engine->start();
    runtime->run(5);

    ASSERT_TRUE(engine->contextValid());
    Ref<host::display::BitmapData> picture = runtime->screenshot();
    ASSERT_EQ(picture->width(), 320);
    EXPECT_EQ(picture->getPixel32(60, 30), 0xFFFF0000u);   // the quad
    EXPECT_EQ(picture->getPixel32(200, 200), 0xFF0000FFu);  // the engine stage's colour

    engine->dispose();
}

TEST(EngineWindow, ShowStatsShowsTheLiveDisplay) {
    std::string why;
    std::unique_ptr<host::sdl::SdlRuntime> runtime = km2test::offscreenWindow(why);
    if (!runtime) GTEST_SKIP() << "no offscreen SDL window with OpenGL: " << why;

    km2test::TraceCapture trace;
    host::Runtime::setCurrent(runtime.get());
    runtime->stage().setColor(0x0000FF);
    Ref<Engine> engine = lang::make<Engine>(Engine::RootClass::of<WindowRoot>("WindowRoot"), &runtime->stage());
    engine->showStatsAt("right", "top", 2.0);  // waits for the root
    engine->start();
    // A little more than two seconds of frames at 60 per second: one refresh.
    runtime->run(150);

    ASSERT_TRUE(engine->showStats());
    const std::string text = engine->statsDisplay()->textField()->text();
    EXPECT_EQ(text.substr(0, 5), "FPS: ");
    EXPECT_NE(text.substr(0, 8), "FPS: 0.0");
    Ref<host::display::BitmapData> picture = runtime->screenshot();
    EXPECT_EQ(picture->getPixel32(319, 49), 0xFF000000u);  // the box, twice its size, top right
    EXPECT_EQ(picture->getPixel32(219, 49), 0xFF0000FFu);
    int white = 0;
    for (int y = 0; y < 50; ++y) {
        for (int x = 220; x < 320; ++x) white += picture->getPixel32(x, y) == 0xFFFFFFFFu;
    }
    EXPECT_GT(white, 100);  // the text

    engine->dispose();
}

}  // namespace
