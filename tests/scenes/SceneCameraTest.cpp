#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "States.h"
#include "core/Global.h"
#include "display/ISensor.h"
#include "engine/core/Engine.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Stage.h"
#include "scenes/Scene.h"
#include "support/HeadlessEngine.h"
#include "support/Input.h"

namespace {

using km2test::HeadlessEngine;
using lang::Ref;

// A scene on the real engine's root, started as the shell starts one.
struct SceneOnStage {
    explicit SceneOnStage(int width, int height) : host(HeadlessEngine::Options{.width = width, .height = height}) {
        scene = lang::make<scenes::Scene>("TestScene");
        static_cast<engine::display::DisplayObjectContainer*>(host.engine->root())->addChildAt(scene, 0);
        scene->onInit();
    }
    HeadlessEngine host;
    Ref<scenes::Scene> scene;
};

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
        EXPECT_DOUBLE_EQ(scene.zoomFactor, (c.maxScale - c.minScale) / c.minScale);
        EXPECT_EQ(scene.x(), c.w * 0.5);
        EXPECT_EQ(scene.y(), c.h * 0.5);
        EXPECT_EQ(scene.scaleX(), scene.minScale);
        EXPECT_EQ(scene._focusYMax, c.h);
        EXPECT_EQ(scene._focusYMin, -c.h);
        // A scene starts at the previous scene's zoom; a re-measure zooms a narrow stage fully in.
        EXPECT_EQ(scene.scalePercent, game::States::lastSceneZoom);
        scene.onResize();
        EXPECT_EQ(scene.scalePercent, c.wide ? 0.0 : scene.zoomFactor);
        s.scene->dispose();
    }
}

TEST(SceneCamera, SpringMovesOnlyOnWideStagesAndSettlesOnTheTarget) {
    SceneOnStage wide(2400, 1200);
    SceneOnStage narrow(1024, 768);
    for (scenes::Scene* scene : {wide.scene.get(), narrow.scene.get()}) {
        scene->_focusY = 300;
        scene->_focusZoom = scene->zoomFactor * 0.5;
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

TEST(SceneCamera, FocusToJumpsWithoutAnimationAndIgnoresARepeatedRequest) {
    SceneOnStage s(2400, 1200);
    scenes::Scene& scene = *s.scene;
    scene.focusTo(0.5, -0.25, 10, false);
    EXPECT_EQ(scene._focusX, 425);
    EXPECT_EQ(scene.positionY, -300);
    EXPECT_EQ(scene.scalePercent, scene.zoomFactor) << "the zoom is limited to zoomFactor";

    scene.focusTo(0.2, 0.5, 0.1);
    EXPECT_TRUE(scene.cameraTargetActive());
    EXPECT_EQ(scene._focusAC, 8);
    scene._focusAC = 1;
    scene.focusTo(0.2, 0.5, 0.1);
    EXPECT_EQ(scene._focusAC, 1) << "the same request while active restarts nothing";
    scene.dispose();
}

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

TEST(SceneSensors, NamesDecideCursorAndWalkStop) {
    SceneOnStage s(1700, 1200);
    struct Case {
        const char* name;
        const char* cursor;
        int numId;
    };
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
    // A name given twice moves and resizes the first sensor and registers it again.
    display::ISensor* first = core::Global::instance().getSensor("Door");
    display::ISensor* again = s.scene->addQuadSensor(s.scene.get(), "Door", 5, 6, 70, 80, false);
    EXPECT_EQ(first, again);
    EXPECT_EQ(again->sensorX(), 5);
    EXPECT_DOUBLE_EQ(again->sensorWidth(), 70);
    EXPECT_FALSE(again->enabled());
    EXPECT_EQ(core::Global::mSensors.size(), 7u);
    core::Global::instance().unloadScene();
}

}  // namespace
