// A timeline written with tools/lvl, loaded by the pack loader and played by the engine in a real
// window (SDL's offscreen driver with OpenGL; skipped where there is none): a vector shape shows
// where frame 1 places it, and where frame 2 moves it once the movie has moved on.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/Assets.h"
#include "core/Global.h"
#include "display/TimelineMovie.h"
#include "display/TimelineShape2.h"
#include "display/TimelineSprite.h"
#include "engine/core/Engine.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/utils/memory/Memory.h"
#include "host/display/BitmapData.h"
#include "host/display/Sprite.h"
#include "host/display/Stage.h"
#include "host/sdl/SdlRuntime.h"
#include "lvl/LevelWriter.h"
#include "lvl/TimelineWriter.h"
#include "support/AppDirectories.h"
#include "support/OffscreenWindow.h"
#include "support/TraceCapture.h"

namespace {

using lang::Ref;
using lvl::At;
using lvl::TimelineWriter;

TEST(TimelineWindow, AMovieWrittenWithTheLevelWriterPlaysInTheWindow) {
    std::string why;
    std::unique_ptr<host::sdl::SdlRuntime> runtime = km2test::offscreenWindow(why);
    if (!runtime) GTEST_SKIP() << "no offscreen SDL window with OpenGL: " << why;
    km2test::TraceCapture trace;
    host::Runtime::setCurrent(runtime.get());
    km2test::AppDirectories dirs;
    engine::utils::memory::Memory heap(4u << 20);
    core::Assets::resetForTests();
    core::Global::main = lang::make<host::display::Sprite>();

    runtime->stage().setColor(0x000000);
    Ref<engine::core::Engine> engine = lang::make<engine::core::Engine>(
        engine::core::Engine::RootClass::of<engine::display::Sprite>("Root"), &runtime->stage());
    for (int i = 0; i < 60 && !engine->contextValid(); ++i) runtime->run(1);
    ASSERT_TRUE(engine->contextValid());

    // A red square placed at (20, 20) in frame 1, moved to (200, 120) in frame 2, where it stops.
    lvl::ShapeBufferWriter shapes;
    const auto square = shapes.rect(0, 0, 40, 40, 0xFF0000);
    lvl::LevelWriter pack;
    pack.useLevel("Okno").shapeBuffers(shapes.buffers());
    pack.timelineData(lvl::TimelineBlock()
                          .shape2(1, square.buffer, square.firstIndex, square.numTriangles)
                          .object(2, TimelineWriter()
                                         .placeShape(1, 0, At(20, 20))
                                         .showFrame()
                                         .move(0, At(200, 120))
                                         .stop()
                                         .showFrame()
                                         .end()
                                         .bytes()));
    pack.end().save(dirs.dataDir() / "Okno.lvl");
    core::Assets::addAssetFileToPreloadQue("Okno");
    bool loaded = false;
    core::Assets::instance().preloadFiles([&] { loaded = true; });
    for (int i = 0; i < 60 && !loaded; ++i) runtime->run(1);
    ASSERT_TRUE(loaded);
    display::TimelineShape2::registerPrograms();

    auto movie = lang::as<display::TimelineMovie>(core::Assets::getTimelineObjectByID(2));
    ASSERT_TRUE(movie);
    movie->stop();
    engine->stage()->addChild(movie);
    engine->start();
    runtime->run(3);
    Ref<host::display::BitmapData> first = runtime->screenshot();
    EXPECT_EQ(first->getPixel32(40, 40), 0xFFFF0000u);
    EXPECT_EQ(first->getPixel32(220, 140), 0xFF000000u);

    movie->play();
    runtime->run(10);  // a frame at 25 per second is 2.4 window frames
    EXPECT_EQ(movie->currentFrame(), 2);
    EXPECT_FALSE(movie->isPlaying());
    Ref<host::display::BitmapData> second = runtime->screenshot();
    EXPECT_EQ(second->getPixel32(40, 40), 0xFF000000u);
    EXPECT_EQ(second->getPixel32(220, 140), 0xFFFF0000u);

    movie->removeFromParent(true);
    engine->dispose();
}

}  // namespace
