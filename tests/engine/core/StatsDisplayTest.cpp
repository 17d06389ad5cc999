// The statistics display: its refresh arithmetic and text, and how the engine shows, places,
// hides and feeds it.

#include <gtest/gtest.h>

#include <string>

#include "support/HeadlessEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/StatsDisplay.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Stage.h"
#include "engine/events/EnterFrameEvent.h"
#include "engine/events/Event.h"
#include "engine/text/TextField.h"

namespace {

using engine::core::StatsDisplay;
using engine::events::EnterFrameEvent;
using EngineTest = km2test::HeadlessEngineTest;
using lang::Ref;

class StatsDisplayTest : public testing::Test {
protected:
    void frames(int count, double seconds) {
        for (int i = 0; i < count; ++i) {
            const Ref<EnterFrameEvent> event = lang::make<EnterFrameEvent>("enterFrame", seconds);
            stats->dispatchEvent(event.get());
        }
    }
    std::string text() const { return stats->textField()->text(); }

    km2test::HeadlessEngine gpu;
    Ref<StatsDisplay> stats = lang::make<StatsDisplay>();
};

TEST_F(StatsDisplayTest, IsABlackBoxWithMiniTextDrawnWithoutBlending) {
    EXPECT_EQ(stats->blendMode(), "none");
    ASSERT_EQ(stats->numChildren(), 2);
    EXPECT_EQ(stats->getChildAt(1), stats->textField());
    EXPECT_EQ(stats->textField()->fontName(), "mini");
    EXPECT_EQ(stats->textField()->x(), 2);
    EXPECT_EQ(stats->textField()->hAlign(), "left");
    EXPECT_EQ(stats->textField()->vAlign(), "top");
    EXPECT_TRUE(stats->getBounds(stats.get()).equals(host::geom::Rectangle(0, 0, 50, 25)));
    EXPECT_EQ(text(), "");  // nothing until it hears that it is on the stage
}

TEST_F(StatsDisplayTest, RefreshesAfterMoreThanTwoSecondsOfFrames) {
    stats->setDrawCount(7);
    stats->dispatchEventWith(engine::events::Event::ADDED_TO_STAGE);
    EXPECT_EQ(text(), "FPS: 0.0\nDRW: 7");  // no time yet: the draw figure unreduced

    frames(4, 0.5);  // exactly 2.0 seconds: not yet
    EXPECT_EQ(text(), "FPS: 0.0\nDRW: 7");
    frames(1, 0.5);
    EXPECT_EQ(text(), "FPS: 2.0\nDRW: 5");
    EXPECT_EQ(stats->fps(), 2.0);

    // From 100 frames per second on, no decimals: 257 frames in 2.0078125 s.
    frames(257, 1.0 / 128);
    EXPECT_EQ(text(), "FPS: 128\nDRW: 5");

    stats->setFps(33);
    stats->setMemory(12.5);
    EXPECT_EQ(stats->fps(), 33);
    EXPECT_EQ(stats->memory(), 12.5);
    EXPECT_EQ(text(), "FPS: 128\nDRW: 5");  // until the next refresh overwrites it
    frames(257, 1.0 / 128);
    EXPECT_EQ(stats->fps(), 128);
}

TEST_F(EngineTest, ShowStatsPutsALiveDisplayOnTopOfTheStage) {
    engine = makeEngine();
    settle(*engine);
    engine->start();
    EXPECT_FALSE(engine->showStats());
    engine->setShowStats(true);
    ASSERT_TRUE(engine->showStats());
    StatsDisplay* stats = engine->statsDisplay();
    EXPECT_EQ(engine->stage()->getChildAt(engine->stage()->numChildren() - 1), stats);
    EXPECT_FALSE(stats->touchable());
    EXPECT_EQ(stats->x(), 0);
    EXPECT_EQ(stats->y(), 0);
    EXPECT_EQ(stats->textField()->text(), "FPS: 0.0\nDRW: 0");

    for (int i = 0; i < 30; ++i) frame(100);
    // 30 frames of 0.1 s: the refresh came after the 21st (2.1 s), at 10 frames per second,
    // with the draw figure of the frame before it.
    EXPECT_EQ(stats->textField()->text().substr(0, 8), "FPS: 10.");
    EXPECT_EQ(stats->drawCount(), engine->support().drawCount());

    engine->setShowStats(false);
    EXPECT_FALSE(engine->showStats());
    EXPECT_EQ(stats->parent(), nullptr);
    const std::string shown = stats->textField()->text();
    for (int i = 0; i < 30; ++i) frame(100);
    EXPECT_EQ(stats->textField()->text(), shown);  // no counting while hidden

    engine->setShowStats(true);
    EXPECT_EQ(engine->statsDisplay(), stats);  // the same display, back on top
    EXPECT_EQ(stats->textField()->text(), "FPS: 0.0\nDRW: " + std::to_string(stats->drawCount()));
}

TEST_F(EngineTest, ShowStatsAtPlacesAndScalesTheDisplay) {
    engine = makeEngine();
    // Without a context the display waits for the root.
    engine->showStatsAt("right", "bottom", 2.0);
    EXPECT_EQ(engine->statsDisplay(), nullptr);
    settle(*engine);
    StatsDisplay* stats = engine->statsDisplay();
    ASSERT_NE(stats, nullptr);
    const double stageWidth = engine->stage()->stageWidth();
    const double stageHeight = engine->stage()->stageHeight();
    EXPECT_EQ(stats->scaleX(), 2);
    EXPECT_EQ(stats->x(), stageWidth - 100);
    EXPECT_EQ(stats->y(), stageHeight - 50);

    engine->showStatsAt("center", "center", 1.0);
    EXPECT_EQ(stats->x(), static_cast<int>((stageWidth - 50) * 0.5));
    EXPECT_EQ(stats->y(), static_cast<int>((stageHeight - 25) * 0.5));
}

}  // namespace
