// The engine's frame loop: time steps, the update guard and the fatal-error box, rendering
// without a context, viewports and back buffers, input mapping, keys, resizes and dispose.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engine/animation/IAnimatable.h"
#include "engine/animation/Juggler.h"
#include "engine/core/GameHooks.h"
#include "engine/core/RenderSupport.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/events/EnterFrameEvent.h"
#include "engine/events/KeyboardEvent.h"
#include "engine/events/ResizeEvent.h"
#include "engine/events/Touch.h"
#include "engine/events/TouchEvent.h"
#include "engine/events/TouchProcessor.h"
#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/Texture.h"
#include "host/display/BitmapData.h"
#include "host/display/Sprite.h"
#include "host/display3D/Context3D.h"
#include "host/events/Event.h"
#include "host/text/TextField.h"
#include "host/ui/Mouse.h"
#include "host/ui/Multitouch.h"
#include "lang/Error.h"
#include "lang/Function.h"
#include "lang/Number.h"
#include "support/HeadlessEngine.h"
#include "support/Input.h"

namespace {

using engine::core::Engine;
using engine::display::Quad;
using host::geom::Rectangle;
using EngineTest = km2test::HeadlessEngineTest;
using lang::Ref;

// An animatable that records the steps the juggler gives it.
class Clock : public lang::Object, public engine::animation::IAnimatable {
public:
    void advanceTime(double time) override { steps.push_back(time); }
    std::vector<double> steps;
};

// The red box of the fatal-error display, or null.
host::text::TextField* errorBox(Engine& engine) {
    host::display::Sprite* overlay = engine.nativeOverlay();
    if (!overlay->parent() || overlay->numChildren() == 0) return nullptr;
    return dynamic_cast<host::text::TextField*>(overlay->getChildAt(overlay->numChildren() - 1).get());
}

TEST_F(EngineTest, AFrameAfterALongPauseAdvancesEverythingByOneSecond) {
    engine = makeEngine();
    settle(*engine);
    engine->start();
    std::vector<double> enterFrames;
    Ref<Quad> listener = lang::make<Quad>(10, 10);
    engine->stage()->addChild(listener);
    listener->addEventListener("enterFrame", lang::Function([&enterFrames](engine::events::EnterFrameEvent* e) {
                                   enterFrames.push_back(e->passedTime());
                               }));
    Ref<Clock> clock = lang::make<Clock>();
    engine->juggler()->add(clock);

    frame(5000);
    ASSERT_EQ(enterFrames.size(), 1u);
    EXPECT_EQ(enterFrames[0], 1.0);
    ASSERT_EQ(clock->steps.size(), 1u);
    EXPECT_EQ(clock->steps[0], 1.0);

    frame(250);
    EXPECT_NEAR(enterFrames.back(), 0.25, 1e-9);
    EXPECT_NEAR(clock->steps.back(), 0.25, 1e-9);
    EXPECT_EQ(device().presents, 2);
}

TEST_F(EngineTest, AnErrorInTheUpdateShowsTheRedBoxAndLaterFramesOnlyRender) {
    engine = makeEngine();
    settle(*engine);
    engine->start();
    int calls = 0;
    Ref<Quad> listener = lang::make<Quad>(10, 10);
    engine->stage()->addChild(listener);
    listener->addEventListener("enterFrame", lang::Function([&calls] {
                                   ++calls;
                                   throw lang::RangeError("Bad frame index");
                               }));
    EXPECT_FALSE(engine->fatalErrorShown());

    frame();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(engine->fatalErrorShown());  // what the executable's exit status reads
    EXPECT_EQ(device().presents, 1);  // the failing frame is still drawn
    EXPECT_FALSE(engine->isStarted());
    EXPECT_TRUE(engine->isRendering());
    EXPECT_TRUE(runtime->reportedErrors().empty());  // caught by the engine, not the host

    host::text::TextField* box = errorBox(*engine);
    ASSERT_NE(box, nullptr);
    // The message, a blank and the stack trace: in the box only the frames with names, indented
    // with spaces; in the log every frame.
    EXPECT_EQ(box->text().rfind("Bad frame index RangeError: Bad frame index", 0), 0u) << box->text();
    EXPECT_EQ(box->text().find('\t'), std::string::npos) << box->text();
    EXPECT_EQ(box->text().find("0x"), std::string::npos) << box->text();
    std::istringstream lines(box->text());
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        EXPECT_EQ(line.rfind("    at ", 0), 0u) << line;
        EXPECT_GT(line.size(), 7u);  // a name follows
    }
    EXPECT_NE(trace.text().find("Bad frame index RangeError: Bad frame index\n\tat "), std::string::npos)
        << trace.text();
    EXPECT_TRUE(box->background());
    EXPECT_EQ(box->backgroundColor(), 0xAA0000u);
    EXPECT_EQ(box->textColor(), 0xFFFFFFu);
    EXPECT_EQ(box->style().size, 12.0);
    EXPECT_TRUE(box->wordWrap());
    EXPECT_DOUBLE_EQ(box->width(), 1024 * 0.75);
    EXPECT_DOUBLE_EQ(box->x(), (1024 - box->width()) * 0.5);
    EXPECT_DOUBLE_EQ(box->y(), (768 - box->height()) / 4.5);
    EXPECT_GT(box->height(), 12.0);
    EXPECT_EQ(engine->nativeOverlay()->parent(), &nativeStage());

    frame();
    frame();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(device().presents, 3);
}

TEST_F(EngineTest, NothingIsAdvancedOrRenderedBeforeTheContext) {
    engine = makeEngine();
    engine->start();
    int calls = 0;
    Ref<Quad> listener = lang::make<Quad>(10, 10);
    engine->stage()->addChild(listener);
    listener->addEventListener("enterFrame", lang::Function([&calls] { ++calls; }));
    engine->nextFrame();
    engine->render();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(devices.empty());
    EXPECT_EQ(engine->root(), nullptr);

    settle(*engine);
    ASSERT_NE(engine->root(), nullptr);
    EXPECT_EQ(engine->stage()->getChildIndex(engine->root()), 0);
    frame();
    EXPECT_EQ(calls, 1);
}

TEST_F(EngineTest, AViewportBeyondTheNativeStageIsClippedAndProjected) {
    const Rectangle viewPort(-100, 0, 1200, 768);
    engine = makeEngine("baseline", &viewPort);
    engine->stage()->setStageWidth(1024);
    settle(*engine);
    engine->start();
    frame();

    EXPECT_EQ(engine->clippedViewPort().toString(), Rectangle(0, 0, 1024, 768).toString());
    EXPECT_EQ(engine->backBufferWidth(), 1024);
    EXPECT_EQ(engine->backBufferHeight(), 768);
    EXPECT_EQ(device().backBuffers.back(), std::make_pair(1024, 768));
    // The projection spans the visible part: native pixels 0 and 1024 are the stage points
    // 100 and 1124 of the 1200 pixels wide viewport, scaled to its 1024 points.
    const host::geom::Matrix& projection = engine->support().projectionMatrix();
    EXPECT_NEAR(projection.a * (100 * 1024 / 1200.0) + projection.tx, -1.0, 1e-12);
    EXPECT_NEAR(projection.a * (1124 * 1024 / 1200.0) + projection.tx, 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(engine->contentScaleFactor(), 1200.0 / 1024);

    // Changed in place: the back buffer follows at the next rendered frame, and only then.
    const std::size_t configured = device().backBuffers.size();
    engine->viewPort().width = 800;
    EXPECT_EQ(device().backBuffers.size(), configured);
    frame();
    EXPECT_EQ(device().backBuffers.back(), std::make_pair(700, 768));
    frame();
    EXPECT_EQ(device().backBuffers.size(), configured + 1);

    // Anti-aliasing and high resolutions reconfigure at once when they change, and only then.
    engine->setAntiAliasing(2);
    engine->setAntiAliasing(2);
    nativeStage().setContentsScaleFactor(2);
    engine->setSupportHighResolutions(true);
    EXPECT_EQ(device().backBuffers.size(), configured + 3);
    EXPECT_EQ(engine->backBufferPixelsPerPoint(), 2);
    EXPECT_DOUBLE_EQ(engine->contentScaleFactor(), 800.0 * 2 / 1024);
}

TEST_F(EngineTest, TheConstrainedProfileConfiguresASmallBackBufferFirst) {
    engine = makeEngine("baselineConstrained");
    settle(*engine);
    engine->start();
    const std::vector<std::pair<int, int>> first = {{32, 32}, {1024, 768}};
    EXPECT_EQ(device().backBuffers, first);
    engine->viewPort().height = 600;
    frame();
    const std::vector<std::pair<int, int>> second = {{32, 32}, {1024, 768}, {32, 32}, {1024, 600}};
    EXPECT_EQ(device().backBuffers, second);
}

// A touch processor that notes the steps it is given in a shared log.
class NotedTouches : public engine::events::TouchProcessor {
public:
    NotedTouches(engine::display::Stage* stage, std::vector<std::string>& log) : TouchProcessor(stage), log(log) {}
    void advanceTime(double passedTime) override {
        log.push_back("touches " + lang::str(passedTime));
        TouchProcessor::advanceTime(passedTime);
    }
    std::vector<std::string>& log;
};

class NotedClock : public lang::Object, public engine::animation::IAnimatable {
public:
    explicit NotedClock(std::vector<std::string>& log) : log(log) {}
    void advanceTime(double time) override { log.push_back("juggler " + lang::str(time)); }
    std::vector<std::string>& log;
};

// A frame: touches, the stage's enter-frame listeners, the juggler, each with the step clamped
// to a second; then the stage is drawn, presented, and the back buffer cleared for the next one.
TEST_F(EngineTest, AFrameUpdatesTouchesThenTheStageThenTheJugglerThenDrawsPresentsAndClears) {
    engine = makeEngine();
    settle(*engine);
    engine->start();
    std::vector<std::string> log;
    engine->setTouchProcessor(lang::make<NotedTouches>(engine->stage(), log));
    Ref<Quad> listener = lang::make<Quad>(10, 10);
    engine->stage()->addChild(listener);
    listener->addEventListener("enterFrame", lang::Function([&log](engine::events::EnterFrameEvent* e) {
                                   log.push_back("stage " + lang::str(e->passedTime()));
                               }));
    Ref<NotedClock> clock = lang::make<NotedClock>(log);
    engine->juggler()->add(clock);
    host::display3D::Context3D& context = *engine->context();
    context.setCallLogEnabled(true);

    frame(3000);
    EXPECT_EQ(log, (std::vector<std::string>{"touches 1", "stage 1", "juggler 1"}));
    const std::vector<std::string>& calls = context.callLog();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_NE(std::find_if(calls.begin(), calls.end(),
                           [](const std::string& c) { return c.rfind("drawTriangles(", 0) == 0; }),
              calls.end());
    EXPECT_EQ(calls[calls.size() - 2], "present()");
    EXPECT_EQ(calls.back().rfind("clear(0, 0, 0, 1, ", 0), 0u) << calls.back();
}

// stop() keeps drawing without advancing; stop(true) draws nothing either, until the next start.
TEST_F(EngineTest, StoppingHaltsTimeAndOnRequestRendering) {
    engine = makeEngine();
    settle(*engine);
    Ref<Clock> clock = lang::make<Clock>();
    engine->juggler()->add(clock);
    engine->start();
    frame();
    EXPECT_EQ(device().presents, 1);
    EXPECT_EQ(clock->steps.size(), 1u);

    engine->stop();
    frame();
    EXPECT_EQ(device().presents, 2);
    EXPECT_EQ(clock->steps.size(), 1u);

    engine->stop(true);
    EXPECT_FALSE(engine->isRendering());
    frame();
    frame();
    EXPECT_EQ(device().presents, 2);
    EXPECT_EQ(clock->steps.size(), 1u);

    engine->start();
    frame();
    EXPECT_EQ(device().presents, 3);
    EXPECT_EQ(clock->steps.size(), 2u);
}

// The time spent waiting for a new context is not a step of the first frame after it.
TEST_F(EngineTest, TheFrameClockRestartsWhenANewContextIsTakenUp) {
    engine = makeEngine();
    settle(*engine);
    engine->start();
    Ref<Clock> clock = lang::make<Clock>();
    engine->juggler()->add(clock);
    frame(16);
    stage3D().loseDevice();
    devices.pop_back();
    runtime->advance(400);  // no frames meanwhile
    stage3D().restoreDevice();
    settle(*engine);
    frame(16);
    ASSERT_EQ(clock->steps.size(), 2u);
    EXPECT_LT(clock->steps[1], 0.1);
}

// The box's font has no tab: a message's tabs (a stack trace's indent) show as spaces.
TEST_F(EngineTest, TheFatalErrorBoxShowsTabsAsSpaces) {
    engine = makeEngine();
    settle(*engine);
    engine->showFatalError("Out of bubbles Error: Out of bubbles\n\tat scenes::Tuleni::onEnterFrame()\n\t\tdeep");
    host::text::TextField* box = errorBox(*engine);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Out of bubbles Error: Out of bubbles\n    at scenes::Tuleni::onEnterFrame()\n        deep");
}

// A viewport apart from the native stage's origin moves the GPU surface there; the fatal-error box
// is placed and scaled with it over the stage it reports on.
TEST_F(EngineTest, AnOffsetViewportMovesTheStage3DAndTheFatalErrorBox) {
    const Rectangle viewPort(100, 50, 512, 384);
    engine = makeEngine("baseline", &viewPort);
    engine->stage()->setStageWidth(1024);
    engine->stage()->setStageHeight(768);
    settle(*engine);
    EXPECT_EQ(stage3D().x(), 100);
    EXPECT_EQ(stage3D().y(), 50);

    engine->showFatalError("Out of bubbles");
    host::display::Sprite* overlay = engine->nativeOverlay();
    EXPECT_EQ(overlay->x(), 100);
    EXPECT_EQ(overlay->y(), 50);
    EXPECT_DOUBLE_EQ(overlay->scaleX(), 0.5);
    EXPECT_DOUBLE_EQ(overlay->scaleY(), 0.5);
    host::text::TextField* box = errorBox(*engine);
    ASSERT_NE(box, nullptr);
    EXPECT_DOUBLE_EQ(box->width(), 1024 * 0.75);  // in stage points, inside the scaled overlay
    EXPECT_DOUBLE_EQ(box->x(), 128);
}

// Each instance is the current one while it runs its own frame, so that nodes created by its
// listeners land on its stage and juggler.
TEST_F(EngineTest, EachInstanceIsCurrentDuringItsOwnFrame) {
    host::display::Stage3D& second = *nativeStage().stage3Ds()[1];
    second.setDeviceFactory(
        [](std::string*) { return std::unique_ptr<host::display3D::Device>(new km2test::RecordingDevice); });
    engine = makeEngine("baseline");
    settle(*engine);
    Ref<Engine> other = lang::make<Engine>(Engine::RootClass::of<km2test::TestRoot>("TestRoot"), &nativeStage(),
                                           nullptr, &second, "auto", lang::Value("baseline"));
    settle(*other);
    std::vector<std::pair<Engine*, Engine*>> seen;  // (frame of, current)
    for (Engine* instance : {engine.get(), other.get()}) {
        instance->makeCurrent();
        instance->start();
        Ref<Quad> node = lang::make<Quad>(1, 1);
        instance->stage()->addChild(node);
        node->addEventListener("enterFrame",
                               lang::Function([&seen, instance] { seen.emplace_back(instance, Engine::current()); }));
    }
    frame();
    frame();
    ASSERT_EQ(seen.size(), 4u);
    for (const auto& [frameOf, current] : seen) EXPECT_EQ(frameOf, current);
    // Disposing takes each stage's listeners off the current instance's stage.
    other->makeCurrent();
    other->dispose();
    engine->makeCurrent();
}

// Touch samples as the display tree sees them: every touch event that reaches the stage.
struct SeenTouch {
    std::string phase;
    double x, y;
    int id;
};

class EngineInputTest : public EngineTest {
protected:
    void start(const Rectangle* viewPort = nullptr) {
        engine = makeEngine("baseline", viewPort);
        settle(*engine);
        engine->start();
        Ref<Quad> area = lang::make<Quad>(2000, 2000);
        engine->stage()->addChild(area);
        area->addEventListener("touch", lang::Function([this](engine::events::TouchEvent* e) {
                                   for (const Ref<engine::events::Touch>& t : e->touches()) {
                                       seen.push_back({t->phase(), t->globalX(), t->globalY(), t->id()});
                                   }
                               }));
    }
    std::vector<std::string> phases() const {
        std::vector<std::string> result;
        for (const SeenTouch& t : seen) result.push_back(t.phase);
        return result;
    }
    std::vector<SeenTouch> seen;
};

TEST_F(EngineInputTest, NativeMouseEventsBecomeTouchSamplesInStagePoints) {
    // The stage is drawn at half size: native pixels map to twice as many points.
    const Rectangle viewPort(100, 50, 512, 384);
    start(&viewPort);
    engine->stage()->setStageWidth(1024);
    engine->stage()->setStageHeight(768);

    km2test::hover(nativeStage(), 110, 70);
    frame();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().phase, "hover");
    EXPECT_DOUBLE_EQ(seen.back().x, 20);
    EXPECT_DOUBLE_EQ(seen.back().y, 40);

    seen.clear();
    km2test::drag(nativeStage(), 110, 70, 120, 70);
    frame();
    EXPECT_EQ(phases(), (std::vector<std::string>{"began", "moved", "ended", "hover"}));
    EXPECT_DOUBLE_EQ(seen.back().x, 40);
    EXPECT_EQ(seen.back().id, 0);

    seen.clear();
    nativeStage().sendMouseEvent("mouseOver", 130, 70);
    frame();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().phase, "hover");
    EXPECT_DOUBLE_EQ(seen.back().x, 60);

    // Stopped: native input is not queued.
    engine->stop();
    seen.clear();
    nativeStage().sendMouseEvent("mouseDown", 110, 70, true);
    engine->start();
    frame();
    EXPECT_TRUE(seen.empty());
}

TEST_F(EngineInputTest, ThePrimaryTouchPointIsLeftToTheMouseWhenThereIsACursor) {
    engine::core::Engine::setMultitouchEnabled(true);
    start();
    nativeStage().sendTouchEvent("touchBegin", 1, true, 10, 10);
    nativeStage().sendTouchEvent("touchBegin", 2, false, 30, 40, 0.5, 3, 4);
    frame();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].id, 2);
    EXPECT_EQ(seen[0].phase, "began");

    // Without a cursor every touch point counts.
    engine->dispose();
    engine = nullptr;
    seen.clear();
    host::ui::Mouse::setSupportsCursor(false);
    start();
    nativeStage().sendTouchEvent("touchBegin", 1, true, 10, 10);
    nativeStage().sendMouseEvent("mouseDown", 10, 10, true);  // not listened to in touch mode
    frame();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].id, 1);
}

// The pointer leaving the native stage reaches the touch processor: the hovered node hears of it.
TEST_F(EngineInputTest, TheNativeMouseLeavingTheStageEndsTheHover) {
    start();
    nativeStage().sendMouseEvent("mouseMove", 110, 70);
    frame();
    ASSERT_FALSE(seen.empty());
    seen.clear();
    const Ref<host::events::Event> leave = lang::make<host::events::Event>("mouseLeave");
    nativeStage().dispatchEvent(leave.get());
    frame();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].phase, "hover");
    EXPECT_DOUBLE_EQ(seen[0].x, 110);
    EXPECT_DOUBLE_EQ(seen[0].y, -1);  // left through the nearest edge
}

// Hooks that answer the last ending touch as the game shell does: a native "mouseOver" at the pointer.
class HoverAfterLastTouch : public engine::core::GameHooks {
public:
    explicit HoverAfterLastTouch(host::display::Stage& stage) : stage(stage) {}
    void onMouseDown() override { ++pressed; }
    void onMouseUp(engine::display::DisplayObject*) override {
        if (--pressed == 0) stage.sendMouseEvent("mouseOver", 300, 200);
    }
    host::display::Stage& stage;
    int pressed = 0;
};

// The hover that follows the last touch is processed in the same frame as the touch's end.
TEST_F(EngineInputTest, TheHoverAfterTheLastTouchIsProcessedInTheSameFrame) {
    engine::core::Engine::setMultitouchEnabled(true);
    start();
    HoverAfterLastTouch hooks(nativeStage());
    engine::core::GameHooks::install(&hooks);
    nativeStage().sendTouchEvent("touchBegin", 2, false, 30, 40);
    nativeStage().sendTouchEvent("touchEnd", 2, false, 30, 40);
    frame();
    engine::core::GameHooks::install(nullptr);
    EXPECT_EQ(phases(), (std::vector<std::string>{"began", "ended", "hover"}));
    EXPECT_DOUBLE_EQ(seen.back().x, 300);
    EXPECT_EQ(seen.back().id, 0);
}

// The snapshot: the stage drawn into the back buffer cleared for the snapshot, read back at the back
// buffer's pixel size, then presented and cleared as a frame would be.
TEST_F(EngineTest, StageDrawToBitmapDataRendersReadsBackPresentsAndClears) {
    EXPECT_THROW(engine::display::Stage(10, 10).drawToBitmapData(), lang::TypeError);  // no engine
    engine = makeEngine();
    settle(*engine);
    engine->stage()->setColor(0x336699);
    engine->stage()->addChild(lang::make<Quad>(10, 10, 0xFF0000));
    host::display3D::Context3D& context = *engine->context();
    context.setCallLogEnabled(true);
    const int presents = device().presents;
    const std::size_t clears = device().clears.size();

    const Ref<host::display::BitmapData> opaque = engine->stage()->drawToBitmapData(nullptr, false);
    EXPECT_EQ(opaque->width(), 1024);
    EXPECT_EQ(opaque->height(), 768);
    EXPECT_FALSE(opaque->transparent());
    ASSERT_EQ(device().clears.size(), clears + 2);
    const auto& cleared = device().clears[clears];
    EXPECT_FLOAT_EQ(cleared.red, 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(cleared.blue, 0x99 / 255.0f);
    EXPECT_FLOAT_EQ(cleared.alpha, 1.0f);
    EXPECT_EQ(device().presents, presents + 1);
    std::vector<std::string> tail(context.callLog().end() - 3, context.callLog().end());
    EXPECT_EQ(tail[0], "drawToBitmapData(1024x768)");
    EXPECT_EQ(tail[1], "present()");
    EXPECT_EQ(tail[2].rfind("clear(", 0), 0u) << tail[2];
    EXPECT_NE(std::find_if(context.callLog().begin(), context.callLog().end(),
                           [](const std::string& call) { return call.rfind("drawTriangles(", 0) == 0; }),
              context.callLog().end());

    // Transparent: cleared to nothing; a given bitmap is filled and returned.
    const Ref<host::display::BitmapData> given = lang::make<host::display::BitmapData>(8, 8, true, 0xFF00FF00);
    EXPECT_EQ(engine->stage()->drawToBitmapData(given), given);
    EXPECT_FLOAT_EQ(device().clears[clears + 2].alpha, 0.0f);
    EXPECT_EQ(given->getPixel32(3, 3), 0u);  // the recording device reads back zeros
}

TEST_F(EngineTest, KeysReachTheEngineStageWhileStarted) {
    engine = makeEngine("baseline");
    settle(*engine);
    std::vector<std::uint32_t> keys;
    engine->stage()->addEventListener("keyDown", lang::Function([&keys](engine::events::KeyboardEvent* e) {
                                          keys.push_back(e->keyCode());
                                          if (e->keyCode() == 27) e->preventDefault();
                                      }));
    EXPECT_TRUE(km2test::keyDown(nativeStage(), 65));
    EXPECT_TRUE(keys.empty());  // not started
    engine->start();
    EXPECT_TRUE(km2test::keyDown(nativeStage(), 65));
    EXPECT_FALSE(km2test::keyDown(nativeStage(), 27, 27));  // prevented natively too
    EXPECT_EQ(keys, (std::vector<std::uint32_t>{65, 27}));
}

TEST_F(EngineTest, AResizeWithoutAContextIsDeliveredOnceAfterTheNextOne) {
    engine = makeEngine("baseline");
    settle(*engine);
    std::vector<std::pair<int, int>> sizes;
    engine->stage()->addEventListener("resize", lang::Function([&sizes](engine::events::ResizeEvent* e) {
                                          sizes.emplace_back(e->width(), e->height());
                                      }));
    nativeStage().setStageSize(800, 600);
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{800, 600}}));  // valid context: at once

    stage3D().loseDevice();
    devices.pop_back();
    nativeStage().setStageSize(640, 480);
    EXPECT_EQ(sizes.size(), 1u);
    stage3D().restoreDevice();
    settle(*engine);
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{800, 600}, {640, 480}}));
    stage3D().restoreDevice();
    settle(*engine);
    EXPECT_EQ(sizes.size(), 2u);
    // The engine changes neither viewport nor stage on its own.
    EXPECT_EQ(engine->stage()->stageWidth(), 1024);
}

TEST_F(EngineTest, StaticsWithoutAnInstance) {
    EXPECT_EQ(Engine::current(), nullptr);
    EXPECT_EQ(Engine::currentContentScaleFactor(), 1.0);
    EXPECT_EQ(Engine::currentJuggler(), nullptr);
    EXPECT_EQ(Engine::currentContext(), nullptr);
    EXPECT_EQ(Engine::currentMemory(), nullptr);

    engine = makeEngine("baseline");
    EXPECT_EQ(Engine::current(), engine.get());
    EXPECT_EQ(Engine::currentJuggler(), engine->juggler());
    EXPECT_EQ(engine::display::Stage::engineStage(), engine->stage());
    EXPECT_EQ(Engine::all(), (std::vector<Engine*>{engine.get()}));
    try {
        Engine::setMultitouchEnabled(true);
        FAIL() << "changed with an instance";
    } catch (const lang::IllegalOperationError& e) {
        EXPECT_EQ(e.message(), "'multitouchEnabled' must be set before Engine instance is created");
    }
    EXPECT_FALSE(Engine::multitouchEnabled());
}

TEST_F(EngineTest, ConstructionChecksItsArguments) {
    const auto message = [](const std::function<void()>& f) -> std::string {
        try {
            f();
        } catch (const lang::Error& e) {
            return e.message();
        }
        return "";
    };
    EXPECT_EQ(message([] { lang::make<Engine>(Engine::RootClass{}, nullptr); }), "Stage must not be null");
    EXPECT_EQ(message([this] { lang::make<Engine>(Engine::RootClass{}, &nativeStage()); }),
              "Root class must not be null");
    EXPECT_EQ(message([this] { makeEngine(lang::Value(3)); }), "Profile must be of type 'String' or 'Array'");
    // A failed construction leaves nothing behind.
    EXPECT_TRUE(Engine::all().empty());
    EXPECT_EQ(Engine::current(), nullptr);
    EXPECT_FALSE(nativeStage().hasEventListener("enterFrame"));
    EXPECT_FALSE(stage3D().hasEventListener("context3DCreate"));
}

TEST_F(EngineTest, DisposeRemovesEveryRegistration) {
    engine = makeEngine("baseline");
    settle(*engine);
    engine->start();
    nativeStage().setStageSize(1000, 700);  // nothing pending, but exercised
    stage3D().loseDevice();
    devices.pop_back();
    nativeStage().setStageSize(900, 600);   // a deferred resize listens on the engine
    engine->showFatalError("shown");

    engine->dispose();
    for (const char* type : {"enterFrame", "keyDown", "keyUp", "resize", "mouseLeave", "mouseDown", "mouseMove",
                             "mouseUp", "mouseOver", "touchBegin"}) {
        EXPECT_FALSE(nativeStage().hasEventListener(type)) << type;
    }
    EXPECT_FALSE(stage3D().hasEventListener("context3DCreate"));
    EXPECT_FALSE(stage3D().hasEventListener("error"));
    EXPECT_FALSE(engine->hasEventListener("context3DCreate"));
    EXPECT_EQ(engine->nativeOverlay()->parent(), nullptr);
    EXPECT_EQ(Engine::current(), nullptr);
    EXPECT_TRUE(Engine::all().empty());

    // The runtime carries on without calling into it.
    stage3D().restoreDevice();
    runtime->runCompletions();
    frame();
    km2test::keyDown(nativeStage(), 65);
    EXPECT_TRUE(runtime->reportedErrors().empty());
}

// The scene of a game: images on a texture that restores itself after a lost device, moved by an
// animatable on the engine's juggler that keeps them too. Both count the instances alive.
class CountedImage : public engine::display::Image {
public:
    explicit CountedImage(const Ref<engine::textures::Texture>& texture) : Image(texture) { ++sAlive; }
    ~CountedImage() override { --sAlive; }
    static inline int sAlive = 0;
};

class Mover : public lang::Object, public engine::animation::IAnimatable {
public:
    Mover() { ++sAlive; }
    ~Mover() override { --sAlive; }
    void advanceTime(double time) override {
        for (const Ref<CountedImage>& image : images) image->setX(image->x() + time);
    }
    std::vector<Ref<CountedImage>> images;
    static inline int sAlive = 0;
};

TEST_F(EngineTest, ADisposedAndReleasedEngineTakesItsSceneAlong) {
    Ref<engine::textures::Texture> kept;  // a texture the game still holds after the engine is gone
    {
        engine = makeEngine("baseline");
        settle(*engine);
        const Ref<host::display::BitmapData> pixels = lang::make<host::display::BitmapData>(8, 8, true, 0xFF00FF00);
        const Ref<engine::textures::Texture> texture = engine::textures::Texture::fromBitmapData(pixels);
        ASSERT_FALSE(texture->root()->onRestore().isNull());
        kept = engine::textures::Texture::fromBitmapData(pixels);
        const Ref<Mover> mover = lang::make<Mover>();
        auto* root = static_cast<engine::display::Sprite*>(engine->root());
        for (int i = 0; i < 3; ++i) {
            const Ref<CountedImage> image = lang::make<CountedImage>(i == 2 ? kept : texture);
            root->addChild(image);
            mover->images.push_back(image);
        }
        engine->juggler()->add(mover);
        engine->start();
        frame();
        frame();
    }
    EXPECT_EQ(CountedImage::sAlive, 3);
    EXPECT_EQ(Mover::sAlive, 1);

    engine->dispose();
    engine = nullptr;
    EXPECT_EQ(CountedImage::sAlive, 0);
    EXPECT_EQ(Mover::sAlive, 0);

    // The kept texture no longer reaches the engine it was made under.
    kept->dispose();
    kept = nullptr;
}

}  // namespace
