// Smoke tests of the window back end under SDL's offscreen video driver (an EGL-backed GL context
// without a display server).
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/desktop/NativeApplication.h"
#include "host/display/BitmapData.h"
#include "host/display/Stage.h"
#include "host/display/Stage3D.h"
#include "host/display3D/Context3D.h"
#include "host/events/Event.h"
#include "host/events/KeyboardEvent.h"
#include "host/events/MouseEvent.h"
#include "host/events/TouchEvent.h"
#include "host/sdl/SdlRuntime.h"
#include "host/sdl/Window.h"
#include "host/text/TextField.h"
#include "host/ui/Mouse.h"
#include "host/ui/MouseCursorData.h"
#include "host/utils/timers.h"
#include "support/ScopedEnv.h"
#include "support/TraceCapture.h"

namespace {

using host::sdl::SdlRuntime;
using host::display::Stage;
using host::events::Event;
using lang::Function;

class SdlRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        runtime = SdlRuntime::create(SdlRuntime::Options{320, 240, false, "km2 test"}, &why);
        if (!runtime) GTEST_SKIP() << "SDL's offscreen driver gives no window with an OpenGL 3.3 context here: " << why;
    }
    void TearDown() override { runtime.reset(); }
    Stage& stage() { return runtime->stage(); }
    void push(SDL_Event e) {
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    // The offscreen driver for this test only; the process's own setting comes back afterwards.
    km2test::ScopedEnv driver{"SDL_VIDEODRIVER", "offscreen"};
    std::unique_ptr<SdlRuntime> runtime;
};

TEST_F(SdlRuntimeTest, OpensAWindowWhoseDrawableIsTheStage) {
    EXPECT_EQ(runtime->window().driverName(), "offscreen");
    EXPECT_EQ(stage().stageWidth(), 320);
    EXPECT_EQ(stage().stageHeight(), 240);
    EXPECT_EQ(stage().displayState(), "normal");
    EXPECT_EQ(host::Runtime::current(), runtime.get());
    const double t0 = runtime->now();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(runtime->now() - t0, 5.0);
}

// The display's size is the stage's full-screen size, and full screen makes the stage that large.
// (Leaving full screen gives the window back its size where the video driver does so; this
// test's offscreen driver keeps the full-screen size.)
TEST_F(SdlRuntimeTest, FullScreenFillsTheDisplayWhoseSizeTheStageKnows) {
    SDL_DisplayMode mode;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(runtime->window().sdlWindow()), &mode), 0);
    ASSERT_NE(mode.w, 320);
    EXPECT_EQ(stage().fullScreenWidth(), mode.w);
    EXPECT_EQ(stage().fullScreenHeight(), mode.h);
    std::vector<std::string> sizes;
    stage().addEventListener(Event::RESIZE, Function([&] {
                                 sizes.push_back(std::to_string(stage().stageWidth()) + "x" +
                                                 std::to_string(stage().stageHeight()));
                             }));
    stage().setDisplayState("fullScreenInteractive");
    runtime->run(3);
    EXPECT_TRUE(runtime->fullscreen());
    EXPECT_EQ(sizes, (std::vector<std::string>{std::to_string(mode.w) + "x" + std::to_string(mode.h)}));
    EXPECT_EQ(stage().fullScreenWidth(), stage().stageWidth());
    EXPECT_EQ(stage().fullScreenHeight(), stage().stageHeight());
}

TEST_F(SdlRuntimeTest, FramesArePacedToTheFrameRate) {
    struct Frame {
        double start, due;
    };
    std::vector<Frame> frames;
    stage().addEventListener(Event::ENTER_FRAME, Function([&] {
        frames.push_back({runtime->now(), runtime->frameDeadline()});
    }));
    EXPECT_EQ(runtime->run(7), 7);
    ASSERT_EQ(frames.size(), 7u);
    const double period = 1000.0 / 60.0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_GE(frames[i].start, frames[i].due) << "frame " << i << " ran before it was due";
        if (i > 0) {
            EXPECT_GE(frames[i].due - frames[i - 1].due, period - 1e-9) << i;
        }
    }
    // So seven frames take at least six periods, however late each one started.
    EXPECT_GE(frames.back().start - frames.front().due, 6 * period - 1e-6);

    stage().setFrameRate(20.0);
    frames.clear();
    runtime->run(3);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_GE(frames[2].due - frames[1].due, 50.0 - 1e-9);
    EXPECT_GE(frames[2].start - frames[1].due, 50.0 - 1e-6);
}

TEST_F(SdlRuntimeTest, AStallRestartsTheScheduleInsteadOfBursting) {
    struct Frame {
        double start, due;
    };
    std::vector<Frame> frames;
    stage().addEventListener(Event::ENTER_FRAME, Function([&] {
        frames.push_back({runtime->now(), runtime->frameDeadline()});
        if (frames.size() == 2) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }));
    runtime->run(5);
    ASSERT_EQ(frames.size(), 5u);
    const double period = 1000.0 / 60.0;
    // The frame after the stall is due when the stall ended; the ones after it keep the frame
    // rate from there instead of running the missed frames back to back.
    EXPECT_GE(frames[2].due, frames[1].start + 100.0);
    EXPECT_GE(frames[3].due - frames[2].due, period - 1e-9);
    EXPECT_GE(frames[4].start, frames[1].start + 100.0 + 2 * period - 1.0);
}

TEST(SdlRuntimeSchedule, NextFrameDeadline) {
    struct Case {
        double deadline, now, expected;
    };
    const double p = 10.0;
    for (const Case& c : {Case{100.0, 101.0, 110.0},    // on time: the fixed grid
                          Case{100.0, 109.0, 110.0},    // late, within a frame: the grid still holds
                          Case{100.0, 115.0, 110.0},    // one frame behind: catch up once
                          Case{100.0, 120.0, 110.0},    // exactly a period behind the next one
                          Case{100.0, 120.5, 120.5},    // more: restart from now
                          Case{100.0, 500.0, 500.0}}) {  // a long stall
        EXPECT_DOUBLE_EQ(SdlRuntime::nextFrameDeadline(c.deadline, c.now, p), c.expected) << c.now;
    }
}

// The stepped clock: what the application reads moves by exactly the steps, whatever wall time
// passes between or inside them; timers fall due inside a step at their own times, and frames
// do not catch up after a stall.
TEST(SdlRuntimeSteppedClock, TheTimeSeenMovesExactlyByTheSteps) {
    km2test::ScopedEnv driver{"SDL_VIDEODRIVER", "offscreen"};
    SdlRuntime::Options options{320, 240, false, "km2 test"};
    options.steppedClock = true;
    std::string why;
    auto runtime = SdlRuntime::create(options, &why);
    if (!runtime) GTEST_SKIP() << "SDL's offscreen driver gives no window with an OpenGL 3.3 context here: " << why;
    ASSERT_TRUE(runtime->steppedClock());
    EXPECT_EQ(runtime->audioOutput(), nullptr) << "an audio device would end sounds at wall-clock times";
    EXPECT_EQ(runtime->now(), 0.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(runtime->now(), 0.0) << "the clock moved without a step";

    struct Seen {
        std::string what;
        double now;
        std::int32_t timer;
    };
    std::vector<Seen> seen;
    runtime->stage().addEventListener(Event::ENTER_FRAME, Function([&] {
        seen.push_back({"frame", runtime->now(), host::utils::getTimer()});
        // A frame that takes longer than several periods of wall time.
        if (seen.size() == 2) std::this_thread::sleep_for(std::chrono::milliseconds(80));
    }));
    runtime->schedule([&] { seen.push_back({"timer 40", runtime->now(), host::utils::getTimer()}); }, 40.0);
    runtime->schedule([&] { seen.push_back({"timer 60", runtime->now(), host::utils::getTimer()}); }, 60.0);

    const double period = 1000.0 / 60.0;
    for (int i = 0; i < 4; ++i) runtime->step();
    runtime->step(100.0);
    EXPECT_EQ(runtime->run(2), 2) << "the loop steps one frame per pass";

    // The clock is the sum of the steps, to the last bit.
    double t = 0.0;
    std::vector<std::pair<std::string, double>> expected;
    for (double ms : {period, period, period, period, 100.0, period, period}) {
        t += ms;
        if (t > 40.0 && t - ms < 40.0) expected.emplace_back("timer 40", 40.0);
        if (t > 60.0 && t - ms < 60.0) expected.emplace_back("timer 60", 60.0);
        expected.emplace_back("frame", t);
    }
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].what, expected[i].first) << i;
        EXPECT_EQ(seen[i].now, expected[i].second) << i << " " << seen[i].what;
        EXPECT_EQ(seen[i].timer, static_cast<std::int32_t>(expected[i].second)) << i << " " << seen[i].what;
    }
    EXPECT_EQ(seen[2].what, "timer 40") << "the timer runs inside the step, before that step's frame";
    EXPECT_EQ(runtime->frameCount(), 7);
    EXPECT_EQ(runtime->now(), t);
    EXPECT_GE(runtime->swapCount(), 1) << "a stepped frame is still shown in the window";
}

TEST_F(SdlRuntimeTest, TimersAndCompletionsRunBetweenFrames) {
    std::vector<std::string> order;
    stage().addEventListener(Event::ENTER_FRAME, Function([&] {
        order.push_back("frame");
        if (order.size() == 1) {
            runtime->schedule([&] { order.push_back("timer"); }, 1.0);
            runtime->post([&] { order.push_back("completion"); });
        }
    }));
    runtime->run(2);
    EXPECT_EQ(order, (std::vector<std::string>{"frame", "completion", "timer", "frame"}));
}

TEST_F(SdlRuntimeTest, SdlInputBecomesNativeEvents) {
    std::vector<std::string> seen;
    auto note = [&](const char* type) {
        stage().addEventListener(type, Function([&seen](Event* e) {
            std::string s = e->type();
            if (auto* m = dynamic_cast<host::events::MouseEvent*>(e)) {
                s += " " + std::to_string(static_cast<int>(m->stageX())) + "," + std::to_string(static_cast<int>(m->stageY()));
                s += m->buttonDown() ? " down" : "";
                if (m->delta()) s += " delta " + std::to_string(m->delta());
            }
            if (auto* t = dynamic_cast<host::events::TouchEvent*>(e)) {
                s += " #" + std::to_string(t->touchPointID()) + (t->isPrimaryTouchPoint() ? " primary " : " ") +
                     std::to_string(static_cast<int>(t->stageX())) + "," + std::to_string(static_cast<int>(t->stageY()));
            }
            if (auto* k = dynamic_cast<host::events::KeyboardEvent*>(e)) {
                s += " " + std::to_string(k->keyCode()) + "/" + std::to_string(k->charCode()) +
                     (k->shiftKey() ? " shift" : "");
            }
            seen.push_back(s);
        }));
    };
    for (const char* t : {"mouseMove", "mouseDown", "mouseUp", "rightMouseDown", "mouseWheel", "mouseLeave",
                          "touchBegin", "touchMove", "touchEnd", "keyDown", "keyUp", "resize"}) {
        note(t);
    }
    int activations = 0, deactivations = 0;
    stage().addEventListener(Event::ACTIVATE, Function([&] { ++activations; }));
    stage().addEventListener(Event::DEACTIVATE, Function([&] { ++deactivations; }));

    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 10;
    e.motion.y = 20;
    push(e);
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 11;
    e.button.y = 21;
    push(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 12;
    e.motion.y = 22;
    push(e);
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 13;
    e.button.y = 23;
    push(e);
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    push(e);
    e = SDL_Event{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = -2;
    push(e);
    e = SDL_Event{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 77;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    e.tfinger.pressure = 1.0f;
    push(e);
    e.tfinger.fingerId = 78;
    e.tfinger.x = 0.25f;
    push(e);
    e.type = SDL_FINGERMOTION;
    e.tfinger.fingerId = 77;
    e.tfinger.x = 0.75f;
    push(e);
    e.type = SDL_FINGERUP;
    push(e);
    e.tfinger.fingerId = 78;
    push(e);
    e = SDL_Event{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_a;
    e.key.keysym.mod = KMOD_LSHIFT;
    push(e);
    e.type = SDL_KEYUP;
    e.key.keysym.sym = SDLK_ESCAPE;
    e.key.keysym.mod = KMOD_NONE;
    push(e);
    e = SDL_Event{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(e);
    e.window.event = SDL_WINDOWEVENT_LEAVE;
    push(e);
    runtime->pumpEvents();

    const std::vector<std::string> expected = {
        "mouseMove 10,20",
        "mouseDown 11,21 down",
        "mouseMove 12,22 down",
        "mouseUp 13,23",
        "rightMouseDown 13,23",
        "mouseWheel 13,23 delta -2",
        "touchBegin #1 primary 160,60",
        "touchBegin #2 80,60",
        "touchMove #1 primary 240,60",
        "touchEnd #1 primary 240,60",
        "touchEnd #2 240,60",
        "keyDown 65/65 shift",
        "keyUp 27/27",
        "mouseLeave",
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(deactivations, 1);
    EXPECT_FALSE(runtime->isActive());
    EXPECT_FALSE(host::desktop::NativeApplication::nativeApplication()->isActive());

    e = SDL_Event{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    push(e);
    runtime->pumpEvents();
    EXPECT_EQ(activations, 1);
    EXPECT_TRUE(runtime->isActive());

    // A real size change of the window reaches the stage.
    seen.clear();
    SDL_SetWindowSize(runtime->window().sdlWindow(), 400, 300);
    runtime->pumpEvents();
    EXPECT_EQ(stage().stageWidth(), 400);
    EXPECT_EQ(stage().stageHeight(), 300);
    EXPECT_EQ(seen, std::vector<std::string>{"resize"});

    e = SDL_Event{};
    e.type = SDL_QUIT;
    push(e);
    EXPECT_FALSE(runtime->quitRequested());
    runtime->runOnce(0.0);
    EXPECT_TRUE(runtime->quitRequested());
    EXPECT_EQ(runtime->run(), 0);  // ends at once
}

// Draws through the GPU layer on the window's context each frame: `rgb` cleared and presented.
struct GpuClear {
    lang::Ref<host::display::Stage3D> stage3D = lang::make<host::display::Stage3D>();
    double red = 0.0, green = 1.0, blue = 0.0;
    bool presenting = true;

    explicit GpuClear(Stage& stage) {
        auto* s3d = stage3D.get();
        s3d->addEventListener(Event::CONTEXT3D_CREATE, Function([s3d] {
            s3d->context3D()->configureBackBuffer(160, 240, 0, false);
        }));
        stage.addEventListener(Event::ENTER_FRAME, Function([this] {
            const auto& context = stage3D->context3D();
            if (!context || context->isDisposed() || !presenting) return;
            context->clear(red, green, blue, 1.0);
            context->present();
            context->clear(1.0, 0.0, 1.0, 1.0);  // the engine clears right after presenting
        }));
        s3d->requestContext3D("auto", "baseline");
    }
};

TEST_F(SdlRuntimeTest, TheWindowShowsStageColourGpuFrameAndOverlay) {
    stage().setColor(0x336699);
    GpuClear gpu(stage());
    gpu.stage3D->setX(160.0);  // the back buffer covers the right half
    auto box = lang::make<host::text::TextField>();
    box->setBackground(true);
    box->setBackgroundColor(0xAA0000);
    box->setTextColor(0xFFFFFF);
    box->setX(140.0);
    box->setY(100.0);
    box->setWidth(40.0);
    box->setHeight(20.0);
    box->setText("Hi");
    stage().addChild(box);

    runtime->run(3);
    ASSERT_TRUE(gpu.stage3D->context3D());
    EXPECT_NE(gpu.stage3D->context3D()->driverInfo().find("SDL window"), std::string::npos)
        << gpu.stage3D->context3D()->driverInfo();

    auto shot = runtime->screenshot();
    ASSERT_EQ(shot->width(), 320);
    EXPECT_EQ(shot->getPixel32(10, 10), 0xFF336699u);
    EXPECT_EQ(shot->getPixel32(300, 10), 0xFF00FF00u);
    EXPECT_EQ(shot->getPixel32(300, 230), 0xFF00FF00u);  // rows are not flipped
    EXPECT_EQ(shot->getPixel32(178, 118), 0xFFAA0000u);  // overlay over the GPU frame
    EXPECT_EQ(shot->getPixel32(141, 118), 0xFFAA0000u);  // and over the stage colour
    int white = 0;
    for (int y = 100; y < 120; ++y) {
        for (int x = 140; x < 180; ++x) {
            const std::uint32_t p = shot->getPixel32(x, y);
            white += ((p >> 8) & 0xFF) > 0xC0 && (p & 0xFF) > 0xC0;  // the glyphs: green and blue, unlike the box
        }
    }
    EXPECT_GT(white, 5);


    // The device keeps drawing correctly after the window composed over its GL state.
    gpu.green = 0.0;
    gpu.blue = 1.0;
    runtime->run(2);
    EXPECT_EQ(runtime->screenshot()->getPixel32(300, 10), 0xFF0000FFu);

    // Without presents the window keeps the last presented picture.
    gpu.presenting = false;
    stage().removeChild(box);
    runtime->run(2);
    shot = runtime->screenshot();
    EXPECT_EQ(shot->getPixel32(300, 10), 0xFF0000FFu);
    EXPECT_EQ(shot->getPixel32(141, 118), 0xFF336699u);  // the overlay is gone

    // A new device after a loss draws into the same window.
    gpu.presenting = true;
    gpu.red = 1.0;
    gpu.blue = 0.0;
    gpu.stage3D->restoreDevice();
    runtime->run(3);
    EXPECT_EQ(gpu.stage3D->context3D()->driverInfo().find("Disposed"), std::string::npos);
    EXPECT_EQ(runtime->screenshot()->getPixel32(300, 10), 0xFFFF0000u);
}

TEST_F(SdlRuntimeTest, AnUnchangedWindowIsNotSwappedAgain) {
    runtime->run(2);
    const auto swaps = runtime->swapCount();
    EXPECT_GE(swaps, 1);
    runtime->run(3);
    EXPECT_EQ(runtime->swapCount(), swaps);
    stage().setColor(0x112233);
    runtime->run(1);
    EXPECT_EQ(runtime->swapCount(), swaps + 1);
    EXPECT_EQ(runtime->screenshot()->getPixel32(5, 5), 0xFF112233u);
}

TEST_F(SdlRuntimeTest, NewStage3DsDrawIntoTheWindowOnlyWhileTheRuntimeLives) {
    auto factory = host::display::Stage3D::defaultDeviceFactory();
    std::string why;
    auto device = factory(&why);
    ASSERT_TRUE(device) << why;
    EXPECT_NE(device->driverInfo().find("SDL window"), std::string::npos);
    device.reset();
    runtime.reset();
    auto after = host::display::Stage3D::defaultDeviceFactory()(&why);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->driverInfo().find("SDL window"), std::string::npos);
}

TEST_F(SdlRuntimeTest, RegisteredPicturesBecomeColourCursorsThatAnimate) {
    km2test::TraceCapture trace;
    auto walk = lang::make<host::ui::MouseCursorData>();
    for (int i = 0; i < 3; ++i) walk->data.push_back(lang::make<host::display::BitmapData>(16, 16, true, 0xFF000000u + i));
    walk->hotSpot.setTo(40, -3);  // outside the picture: clamped to its edge
    walk->frameRate = 10;
    host::ui::Mouse::registerCursor("walk", walk);

    host::ui::Mouse::setCursor("walk");
    runtime->run(1);
    const auto& cursors = runtime->cursors();
    EXPECT_EQ(cursors.shownName(), "walk");
    if (!cursors.shownIsColour()) {
        // A video driver without cursors (the offscreen one): the pictures are refused once, said
        // so, and the loop runs on with the system cursor.
        runtime->run(3);
        const auto& traced = trace.lines();
        EXPECT_EQ(std::count_if(traced.begin(), traced.end(),
                                [](const std::string& l) { return l.find("[Mouse] cursor \"walk\" not shown") == 0; }),
                  1);
        GTEST_SKIP() << "this video driver shows no colour cursors";
    }
    SDL_Cursor* first = SDL_GetCursor();
    // The pictures follow each other at 10 per second.
    std::size_t seen = cursors.shownFrame();
    const double start = runtime->now();
    while (runtime->now() - start < 400 && cursors.shownFrame() == seen) runtime->run(1);
    EXPECT_NE(cursors.shownFrame(), seen);
    EXPECT_NE(SDL_GetCursor(), first);

    // A name without pictures shows a system cursor; removing the shown cursor's pictures too.
    host::ui::Mouse::setCursor("button");
    runtime->run(1);
    EXPECT_FALSE(cursors.shownIsColour());
    host::ui::Mouse::setCursor("walk");
    runtime->run(1);
    EXPECT_TRUE(cursors.shownIsColour());
    host::ui::Mouse::unregisterCursor("walk");
    runtime->run(1);
    EXPECT_FALSE(cursors.shownIsColour());
}

}  // namespace
