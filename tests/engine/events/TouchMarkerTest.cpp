// The multitouch simulation's marker: its circle texture, the mirrored second marker, and how
// the engine hands it to the touch processor.

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/events/TouchMarker.h"
#include "engine/events/TouchProcessor.h"
#include "engine/textures/SubTexture.h"
#include "host/geom/Point.h"
#include "support/HeadlessEngine.h"

namespace {

using engine::events::TouchMarker;
using EngineTest = km2test::HeadlessEngineTest;
using km2test::HeadlessEngine;
using lang::Ref;

TEST(TouchMarker, TwoCirclesMirroredThroughTheCentre) {
    HeadlessEngine gpu;
    // With content scale 2 the texture is 64 pixels wide at scale 2, which gives circles 32 points
    // wide with the pivot at 16.
    gpu.setContentScaleFactor(2);
    Ref<TouchMarker> marker = lang::make<TouchMarker>();
    ASSERT_EQ(marker->numChildren(), 2);
    EXPECT_EQ(marker->texture()->nativeWidth(), 64);
    EXPECT_EQ(marker->texture()->scale(), 2);
    // The picture: transparent corners, a translucent white centre, an opaque ring.
    const auto& uploads = gpu.device().uploads;
    ASSERT_FALSE(uploads.empty());
    const std::vector<std::uint32_t>& pixels = uploads.back().pixels;
    EXPECT_EQ(pixels[0], 0u);
    // Index 32 * 64 + 32 is row 32, column 32 of the 64-pixel-wide upload, its centre. The top
    // byte holds alpha, and 24 pixels further right lies on the ring.
    EXPECT_NEAR(static_cast<int>(pixels[32 * 64 + 32] >> 24), 102, 2);      // 40 % white
    EXPECT_EQ(pixels[32 * 64 + 32 + 24] >> 24, 0xFFu);                      // on the white ring
    for (int i = 0; i < 2; ++i) {
        engine::display::DisplayObject* circle = marker->getChildAt(i);
        EXPECT_EQ(circle->width(), 32);
        EXPECT_EQ(circle->pivotX(), 16);
        EXPECT_FALSE(circle->touchable());
    }

    // The mock marker mirrors the real one through the centre: centre (100,100) and real (80,90)
    // give mock (120,110). With the third argument true, the centre moves by the marker's step
    // (+10,0) to (110,100), so the mock goes to (130,110).
    marker->moveCenter(100, 100);
    marker->moveMarker(80, 90);
    EXPECT_EQ(marker->mockX(), 120);
    EXPECT_EQ(marker->mockY(), 110);
    marker->moveMarker(90, 90, true);
    EXPECT_EQ(marker->center().x, 110);
    EXPECT_EQ(marker->center().y, 100);
    EXPECT_EQ(marker->mockX(), 130);
    EXPECT_EQ(marker->mockY(), 110);
    EXPECT_EQ(marker->realX(), 90);

    // No touches reach it.
    host::geom::Point inside(90, 90);
    // The hit test is made at the real marker's own position, and it still returns null.
    EXPECT_EQ(marker->hitTest(inside, true), nullptr);

    marker->dispose();
}

TEST_F(EngineTest, TheSimulationAddsAnInvisibleMarkerOnTopOfTheStage) {
    engine = makeEngine("baseline");
    engine->setSimulateMultitouch(true);  // wanted now, applied with the context
    EXPECT_FALSE(engine->touchProcessor()->simulateMultitouch());
    settle(*engine);
    ASSERT_TRUE(engine->touchProcessor()->simulateMultitouch());
    engine::display::Stage& stage = *engine->stage();
    // The marker is the stage's top child, added after everything else, and stays hidden.
    // Switching the simulation off takes it off the stage, so its index becomes -1.
    auto* marker = dynamic_cast<TouchMarker*>(stage.getChildAt(stage.numChildren() - 1));
    ASSERT_NE(marker, nullptr);
    EXPECT_FALSE(marker->visible());
    engine->setSimulateMultitouch(false);
    EXPECT_EQ(stage.getChildIndex(marker), -1);
}

}  // namespace
