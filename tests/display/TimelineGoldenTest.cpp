// Real pixels (OpenGL through EGL surfaceless; skipped where there is none): a small scene of
// nested timeline movies and vector shapes, written with tools/lvl, loaded, played one frame on
// and rendered by the engine, compared with tests/golden.

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "TimelineTestSupport.h"
#include "core/Assets.h"
#include "display/TimelineShape2.h"
#include "engine/core/Engine.h"
#include "engine/display/Stage.h"
#include "host/display/BitmapData.h"
#include "host/display/Stage.h"
#include "host/display/Stage3D.h"
#include "host/gl/EglPlatform.h"
#include "host/headless/CapturingGlPlatform.h"
#include "support/Golden.h"

namespace {

using display::TimelineMovie;
using lang::Ref;
using lvl::At;
using lvl::TimelineWriter;

class TimelineGolden : public km2test::TimelineTest {
protected:
    TimelineGolden() : TimelineTest(false) {}

    void SetUp() override {
        std::string why;
        if (!host::gl::EglPlatform::available(&why)) GTEST_SKIP() << "no EGL/OpenGL 3.3 context: " << why;
        runtime.stage().setStageSize(96, 96);
        runtime.stage().setColor(0x203040);
        frame = std::make_shared<host::headless::CapturingGlPlatform::Frame>();
        runtime.stage().stage3Ds()[0]->setDeviceFactory(host::headless::CapturingGlPlatform::headlessFactory(frame));
        engine = lang::make<engine::core::Engine>(engine::core::Engine::RootClass::of<engine::display::Sprite>("Root"),
                                                  &runtime.stage(), nullptr, nullptr, "auto", lang::Value("baseline"));
        runtime.runCompletions();
        ASSERT_TRUE(engine->contextValid());
    }

    Ref<host::display::BitmapData> renderFrame() {
        engine->start();
        runtime.advance(16);
        runtime.runFrame();
        Ref<host::display::BitmapData> picture = lang::make<host::display::BitmapData>(96, 96, false, 0xFF000000);
        frame->paint(*picture);
        return picture;
    }

    std::shared_ptr<host::headless::CapturingGlPlatform::Frame> frame;
};

TEST_F(TimelineGolden, NestedMoviesAndVectorShapes) {
    // Shapes: an orange backdrop, a translucent blue bar, a green triangle.
    const auto backdrop = shapes.rect(0, 0, 40, 30, 0xE08020);
    const auto bar = shapes.rect(-20, -3, 40, 6, 0x3050E0, 0.6f);
    const std::array<std::array<float, 2>, 3> tri{{{0, -8}, {8, 6}, {-8, 6}}};
    const auto triangle = shapes.polygon(tri, 0x30C040);
    block.shape2(1, backdrop.buffer, backdrop.firstIndex, backdrop.numTriangles)
        .shape2(2, bar.buffer, bar.firstIndex, bar.numTriangles)
        .shape2(3, triangle.buffer, triangle.firstIndex, triangle.numTriangles);
    // The inner movie: a triangle with a bar across it, turned and moved on in frame 2.
    define(11, TimelineWriter()
                   .placeShape(3, 0)
                   .placeShape(2, 1, At(0, 0).withAlpha(255))
                   .showFrame()
                   .move(0, At(4, 0).skew(0.5f, -0.5f).scale(0.87f, 0.87f))
                   .showFrame()
                   .end());
    // The outer movie: the backdrop, two inner movies (one scaled, one faded) and an image
    // placeholder (the registry's green quad for an image without texture).
    define(10, TimelineWriter()
                   .placeShape(1, 0, At(8, 8))
                   .placeTimeline(11, 1, At(24, 24))
                   .placeTimeline(11, 2, At(64, 60).scale(1.5f, 1.5f).withAlpha(160))
                   .place(500, 3, At(70, 10))
                   .showFrame()
                   .move(0, At(12, 40))
                   .showFrame()
                   .end());
    load();
    display::TimelineShape2::registerPrograms();
    auto outer = lang::as<TimelineMovie>(core::Assets::getTimelineObjectByID(10));
    ASSERT_TRUE(outer);
    engine->stage()->addChild(outer);
    outer->nextFrame();
    lang::as<TimelineMovie>(Ref<engine::display::DisplayObject>(outer->getChildAt(2)))->nextFrame();
    outer->stopAll();
    EXPECT_TRUE(km2test::matchesGolden(*renderFrame(), "timeline_nested_movies_and_shapes"));
}

}  // namespace
