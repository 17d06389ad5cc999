/*
 * Tests a scene's camera (how it measures the stage on start, the spring that eases focus position
 * and zoom, touch pan and pinch, focusTo and the mouse wheel) and the naming rules of its quad
 * sensors, all on a headless engine. SceneOnStage builds an engine of a given size, puts a scene
 * at the root's index 0 and starts it. Fingers adds a background sensor, starts the engine and
 * feeds touch samples, one frame per call. The tests read and set the scene's fields directly and
 * dispose the scene at the end.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "States.h"
#include "core/Global.h"
#include "display/ISensor.h"
#include "engine/animation/Juggler.h"
#include "engine/core/Engine.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Stage.h"
#include "scenes/Scene.h"
#include "support/HeadlessEngine.h"
#include "support/Input.h"
#include "support/TouchInput.h"
#include "engine/events/TouchPhase.h"
#include "engine/events/TouchProcessor.h"

namespace {

using km2test::HeadlessEngine;
using lang::Ref;

// A scene on the real engine's root, started as the shell starts one.
struct SceneOnStage {
    // The host is built first, so the stage already has its size when onInit runs and measures it.
    explicit SceneOnStage(int width, int height) : host(HeadlessEngine::Options{.width = width, .height = height}) {
        scene = lang::make<scenes::Scene>("TestScene");
        // Index 0 puts the scene below anything else on the root, as the shell places it.
        static_cast<engine::display::DisplayObjectContainer*>(host.engine->root())->addChildAt(scene, 0);
        scene->onInit();
    }
    HeadlessEngine host;
    Ref<scenes::Scene> scene;
};

// The expected values fit minScale being the smaller and maxScale the larger of w/1700 and h/1200,
// with bIsWide only when w/1700 is the larger: for 2400x1200 that is 1.0 and about 1.41, so the
// stage is wide.
TEST(SceneCamera, InitFocusMeasuresTheStage) {
    struct Case {
        int w, h;
        bool wide;
        double minScale, maxScale;
    };
    for (const Case& c : std::vector<Case>{{1700, 1200, false, 1.0, 1.0},
                                           {1024, 768, false, 1024 / 1700.0, 768 / 1200.0},
                                           {2400, 1200, true, 1.0, 2400 / 1700.0},
                                           {800, 600, false, 800 / 1700.0, 0.5}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        SceneOnStage s(c.w, c.h);
        scenes::Scene& scene = *s.scene;
        EXPECT_EQ(scene.bIsWide, c.wide);
        EXPECT_DOUBLE_EQ(scene.minScale, c.minScale);
        EXPECT_DOUBLE_EQ(scene.maxScale, c.maxScale);
        // zoomFactor is the relative gap between the scales: 1024x768 gives (0.64 - 0.6024) /
        // 0.6024 = 0.0625, and 800x600 gives the same.
        EXPECT_DOUBLE_EQ(scene.zoomFactor, (c.maxScale - c.minScale) / c.minScale);
        EXPECT_EQ(scene.x(), c.w * 0.5);
        EXPECT_EQ(scene.y(), c.h * 0.5);
        EXPECT_EQ(scene.scaleX(), scene.minScale);
        // The vertical focus range is plus or minus the stage height, for example ±768 on
        // 1024x768.
        EXPECT_EQ(scene._focusYMax, c.h);
        EXPECT_EQ(scene._focusYMin, -c.h);
        // A scene starts at the previous scene's zoom; a re-measure zooms a narrow stage fully in.
        EXPECT_EQ(scene.scalePercent, game::States::lastSceneZoom);
        // After this second measure a wide stage sits at zoom 0 and a narrow one at its full
        // zoomFactor.
        scene.onResize();
        EXPECT_EQ(scene.scalePercent, c.wide ? 0.0 : scene.zoomFactor);
        // Each case's scene is disposed before the next case builds its own engine.
        s.scene->dispose();
    }
}

// Both scenes get the same target and 600 default-length steps. Only the wide one reaches
// positionY 300, while the zoom closes on its target on both.
TEST(SceneCamera, SpringMovesOnlyOnWideStagesAndSettlesOnTheTarget) {
    SceneOnStage wide(2400, 1200);
    SceneOnStage narrow(1024, 768);
    for (scenes::Scene* scene : {wide.scene.get(), narrow.scene.get()}) {
        scene->_focusY = 300;
        scene->_focusZoom = scene->zoomFactor * 0.5;
        // The starting gap is the reference; after 600 steps it must have shrunk below a
        // thousandth of it.
        double previousGap = std::abs(scene->scalePercent - scene->_focusZoom);
        for (int frame = 0; frame < 600; ++frame) scene->updateFocus();
        if (scene->bIsWide) {
            EXPECT_NEAR(scene->positionY, 300, 1e-6);
        } else {
            EXPECT_EQ(scene->positionY, 0);
        }
        EXPECT_LT(std::abs(scene->scalePercent - scene->_focusZoom), previousGap * 1e-3 + 1e-9);
        scene->dispose();
    }
}

// A scripted move through the spring, exact to the last bit: the output (positionY,
// scalePercent) after 1, 2, 5, 30 and 90 frames of focusTo(0.5, 0.25, 0.3) from the start of an
// unzoomed scene that wants its full zoom, the camera tween advancing with the frames. The stage
// decides the vertical range, the zoom range and the stiffness; narrow stages hold their
// vertical position and keep the zoom they want.
TEST(SceneCamera, SpringOutputOverFramesForStageSizes) {
    // out holds ten numbers: positionY then scalePercent after frames 1, 2, 5, 30 and 90.
    struct Row {
        int w, h;
        std::vector<double> out;
    };
    const std::vector<Row> rows = {
        // the artwork's own shape: nothing to zoom, nothing to move
        {1700, 1200, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1024, 768, {0, 3.6348046525499617e-05, 0, 5.8058271366349441e-05, 0, 0.00010734615014780312, 0,
                     0.00069004618669166954, 0, 0.0037466217376233989}},
        {1280, 1024, {0, 8.2461148112908394e-05, 0, 0.00013181033712746874, 0, 0.00024393217251832692, 0,
                      0.0015693517488117954, 0, 0.008508230516321727}},
        {1920, 1080, {0.0019188716378744808, 0.00013989834605387325, 0.0058611898216036533, 0.0002233135785987826,
                      0.041922856789120583, 0.00041255913840429362, 2.696508208714659, 0.0026500816690067752,
                      18.891309245776089, 0.014407486556687004}},
        {2400, 1200, {0.0021320795976383119, 0.00022496730186586321, 0.0065124331351151723, 0.00035794817301013624,
                      0.046580951987911762, 0.00065062660568820409, 2.9961202319051776, 0.003401974121366484,
                      20.990343606417881, 0.017226346693906654}},
        {2560, 1080, {0.0019188716378744808, 0.00036606136027917129, 0.0058611898216036533, 0.00058046342205564133,
                      0.041922856789120583, 0.0010367698456991725, 2.696508208714659, 0.0040640369269374444,
                      18.891309245776089, 0.017857559056205372}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.w << "x" << r.h);
        SceneOnStage s(r.w, r.h);
        scenes::Scene& scene = *s.scene;
        // Setting the wanted zoom before focusTo makes every row start from zoom 0 with zoomFactor
        // wanted.
        scene._focusZoom = scene.zoomFactor;  // the scene starts unzoomed and wants all of its zoom
        scene.focusTo(0.5, 0.25, 0.3);
        std::vector<double> out;
        for (int frame = 1; frame <= 90; ++frame) {
            // The exact values depend on this order, juggler first and then the spring, each frame
            // 1/60 s.
            s.host.engine->juggler()->advanceTime(1 / 60.0);
            scene.updateFocus(1 / 60.0);
            if (frame == 1 || frame == 2 || frame == 5 || frame == 30 || frame == 90) {
                out.push_back(scene.positionY);
                out.push_back(scene.scalePercent);
            }
        }
        // On a mismatch the lambda prints the actual output with %.17g, which round-trips every
        // double, so it can be compared bit for bit with a row.
        EXPECT_EQ(out, r.out) << [&] {
            std::string text;
            char buffer[40];
            for (double v : out) {
                std::snprintf(buffer, sizeof buffer, "%.17g, ", v);
                text += buffer;
            }
            return text;
        }();
        // The 1024x768 and 1280x1024 rows show positionY 0 at every sampled frame.
        if (!scene.bIsWide) {
            EXPECT_EQ(scene.positionY, 0) << "narrow stages never move vertically";
        }
        scene.dispose();
    }
}

// Touch samples through the engine's touch processor, one frame each, over a scene whose
// background sensor catches them, as every scene's does.
struct Fingers {
    // The BG quad spans -850..850 by -600..600 around the scene's centre, a 1700x1200 area, so
    // touches land on a sensor.
    explicit Fingers(SceneOnStage& s) : host(s.host) {
        s.scene->addQuadSensor(s.scene.get(), "BG", -850, -600, 1700, 1200);
        host.engine->start();
    }
    // Every sample in one call is enqueued before the single frame runs, so both fingers of a
    // pinch are processed together.
    void operator()(std::vector<std::tuple<int, const char*, double, double>> samples) {
        for (const auto& [id, phase, x, y] : samples) host.engine->touchProcessor()->enqueue(id, phase, x, y);
        host.frame();
    }
    km2test::HeadlessEngine& host;
};

// Worked trace: the anchor is y 310. At 325 the finger is exactly 15 away, which is not a pan. At
// 326 it is 16 away, and that 1-point move already counts: 1 × 2.5 = 2.5. The move to 306 is -20,
// so -50.
TEST(SceneCamera, PanStartsBeyond15PointsAndMovesTheTargetTwoAndAHalfTimesTheFinger) {
    using engine::events::TouchPhase;
    SceneOnStage s(2400, 1200);
    scenes::Scene& scene = *s.scene;
    Fingers fingers(s);
    fingers({{1, TouchPhase::BEGAN, 400, 300}});
    fingers({{1, TouchPhase::MOVED, 400, 310}});  // the first move marks where the gesture starts
    fingers({{1, TouchPhase::MOVED, 400, 325}});  // 15 points away: not yet a pan
    EXPECT_FALSE(scene.wasMoving());
    EXPECT_EQ(scene._focusY, 0);
    fingers({{1, TouchPhase::MOVED, 400, 326}});  // beyond 15: a pan, this move already counts
    EXPECT_TRUE(scene.wasMoving());
    EXPECT_DOUBLE_EQ(scene._focusY, 2.5);
    fingers({{1, TouchPhase::MOVED, 400, 306}});
    EXPECT_DOUBLE_EQ(scene._focusY, 2.5 - 50);
    fingers({{1, TouchPhase::MOVED, 400, -2000}});
    // A move to -2000 would push the focus far past the range, so it stops at _focusYMin, which is
    // -1200 on this stage.
    EXPECT_EQ(scene._focusY, scene._focusYMin) << "held within the bounds";
    fingers({{1, TouchPhase::ENDED, 400, -2000}});
    EXPECT_FALSE(scene.wasMoving());
    // With the zoom switched off no pan starts.
    scene._focusY = 0;
    // With zoom off the same 90-point drag leaves wasMoving false and _focusY untouched.
    scene.setZoomEnabled(false);
    fingers({{2, TouchPhase::BEGAN, 400, 300}});
    fingers({{2, TouchPhase::MOVED, 400, 310}});
    fingers({{2, TouchPhase::MOVED, 400, 400}});
    fingers({{2, TouchPhase::ENDED, 400, 400}});
    EXPECT_FALSE(scene.wasMoving());
    EXPECT_EQ(scene._focusY, 0);
    scene.dispose();
}

// The second frame's distance (220) and the current zoom (0.1) become the gesture's base. Later
// frames change the zoom by 0.008 per point from that base rather than from the last frame: 240
// gives 0.1 + 0.16, and 210 gives 0.1 - 0.08.
TEST(SceneCamera, PinchZoomsBy0008PerPointOfFingerDistanceWithinTheRange) {
    using engine::events::TouchPhase;
    SceneOnStage s(2400, 1200);
    scenes::Scene& scene = *s.scene;
    scene._focusZoom = 0.1;
    Fingers fingers(s);
    fingers({{1, TouchPhase::BEGAN, 700, 300}, {2, TouchPhase::BEGAN, 900, 300}});
    fingers({{1, TouchPhase::MOVED, 690, 300}, {2, TouchPhase::MOVED, 910, 300}});  // 220 apart: the start
    EXPECT_TRUE(scene.zoomingGesture());
    EXPECT_EQ(scene._focusZoom, 0.1);
    fingers({{1, TouchPhase::MOVED, 680, 300}, {2, TouchPhase::MOVED, 920, 300}});  // 240 apart
    EXPECT_DOUBLE_EQ(scene._focusZoom, 0.1 + 0.008 * 20);
    fingers({{1, TouchPhase::MOVED, 700, 300}, {2, TouchPhase::MOVED, 910, 300}});  // 210 apart
    EXPECT_DOUBLE_EQ(scene._focusZoom, 0.1 - 0.008 * 10);
    // Beyond the range the zoom stops at its end and the gesture starts over from there.
    fingers({{1, TouchPhase::MOVED, 400, 300}, {2, TouchPhase::MOVED, 1400, 300}});
    EXPECT_EQ(scene._focusZoom, scene.zoomFactor);
    fingers({{1, TouchPhase::MOVED, 410, 300}, {2, TouchPhase::MOVED, 1390, 300}});
    EXPECT_DOUBLE_EQ(scene._focusZoom, scene.zoomFactor - 0.008 * 20);
    fingers({{1, TouchPhase::ENDED, 410, 300}, {2, TouchPhase::ENDED, 1390, 300}});
    EXPECT_FALSE(scene.zoomingGesture());
    scene.dispose();
}

// On 2400x1200, focusTo(0.5, -0.25, 10, false) fits _focusX = 0.5 × 850 and positionY = -0.25 ×
// 1200, with the zoom request of 10 held to zoomFactor.
TEST(SceneCamera, FocusToJumpsWithoutAnimationAndIgnoresARepeatedRequest) {
    SceneOnStage s(2400, 1200);
    scenes::Scene& scene = *s.scene;
    scene.focusTo(0.5, -0.25, 10, false);
    EXPECT_EQ(scene._focusX, 425);
    EXPECT_EQ(scene.positionY, -300);
    EXPECT_EQ(scene.scalePercent, scene.zoomFactor) << "the zoom is limited to zoomFactor";

    scene.focusTo(0.2, 0.5, 0.1);
    EXPECT_TRUE(scene.cameraTargetActive());
    // A fresh animated request sets _focusAC to 8. Setting it to 1 by hand shows whether a
    // repeated identical request resets it.
    EXPECT_EQ(scene._focusAC, 8);
    scene._focusAC = 1;
    scene.focusTo(0.2, 0.5, 0.1);
    EXPECT_EQ(scene._focusAC, 1) << "the same request while active restarts nothing";
    scene.dispose();
}

// A negative wheel delta lowers the wanted zoom by 1/15 and a positive one raises it by 1/30. A
// delta of -100 ends at 0, the bottom of the range, and a disabled zoom ignores the wheel.
TEST(SceneCamera, WheelStepsAreAThirtiethUpAndAFifteenthDown) {
    SceneOnStage s(2400, 1200);
    scenes::Scene& scene = *s.scene;
    scene._focusZoom = 0.2;
    km2test::wheel(s.host.nativeStage(), 10, 10, -1);
    EXPECT_DOUBLE_EQ(scene._focusZoom, 0.2 - 1 / 15.0);
    km2test::wheel(s.host.nativeStage(), 10, 10, 1);
    EXPECT_DOUBLE_EQ(scene._focusZoom, 0.2 - 1 / 15.0 + 1 / 30.0);
    km2test::wheel(s.host.nativeStage(), 10, 10, -100);
    EXPECT_EQ(scene._focusZoom, 0);
    scene.setZoomEnabled(false);
    km2test::wheel(s.host.nativeStage(), 10, 10, 3);
    EXPECT_EQ(scene._focusZoom, 0);
    scene.dispose();
    // After dispose the wheel reaches no scene.
    EXPECT_FALSE(s.host.nativeStage().hasEventListener("mouseWheel"));
}

// Expected rules: BG gets cursor "auto". A "P" followed by digits, anywhere in the name, gives
// "walk" and that number (DoorP12x gives 12). Other names, Pen included, give "button" and -2.
TEST(SceneSensors, NamesDecideCursorAndWalkStop) {
    SceneOnStage s(1700, 1200);
    struct Case {
        const char* name;
        const char* cursor;
        int numId;
    };
    // The debug flag lives in global state. The alpha expectations (0 for BG, 0.2 otherwise) are
    // checked with it on.
    core::Global::instance().bDebuggingSensors = true;
    for (const Case& c : std::vector<Case>{{"BG", "auto", -2},
                                           {"P0", "walk", 0},
                                           {"P6", "walk", 6},
                                           {"DoorP12x", "walk", 12},
                                           {"Pen", "button", -2},
                                           {"Door", "button", -2}}) {
        SCOPED_TRACE(c.name);
        display::ISensor* sensor = s.scene->addQuadSensor(s.scene.get(), c.name, 1, 2, 30, 40);
        EXPECT_EQ(sensor->sensorCursor(), c.cursor);
        EXPECT_EQ(sensor->sensorNumId(), c.numId);
        EXPECT_DOUBLE_EQ(sensor->sensorObject().alpha(), std::string(c.name) == "BG" ? 0 : 0.2);
    }
    // A name given twice moves and resizes the first sensor and registers it again on top, once:
    // removing it then leaves nothing of it in the registry.
    display::ISensor* first = core::Global::instance().getSensor("Door");
    s.scene->addQuadSensor(s.scene.get(), "Pen", 1, 2, 30, 40);
    // The trailing false leaves the re-added sensor disabled, which is checked below.
    display::ISensor* again = s.scene->addQuadSensor(s.scene.get(), "Door", 5, 6, 70, 80, false);
    EXPECT_EQ(first, again);
    EXPECT_EQ(again->sensorX(), 5);
    EXPECT_DOUBLE_EQ(again->sensorWidth(), 70);
    EXPECT_FALSE(again->enabled());
    // Six distinct names were added and Pen and Door were each added a second time, yet the count
    // stays at six and Door is last.
    ASSERT_EQ(core::Global::mSensors.size(), 6u);
    EXPECT_EQ(core::Global::mSensors.back().get(), &again->sensorObject());
    s.scene->removeQuadSensor("Door");
    EXPECT_EQ(core::Global::instance().getSensor("Door"), nullptr);
    EXPECT_EQ(core::Global::mSensors.size(), 5u);
    // The sensor registry is static and shared, so the scene's sensors are unloaded before the
    // next test.
    core::Global::instance().unloadScene();
}

}  // namespace
