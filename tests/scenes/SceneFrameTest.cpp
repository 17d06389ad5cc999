// The frame every scene shares: the camera spring and the layer placement to the last bit on
// stages of many shapes, the two touch forms, a drag that always ends with its finger, and
// timers that never reach a disposed scene.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Global.h"
#include "display/ISensor.h"
#include "engine/core/Engine.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/events/EnterFrameEvent.h"
#include "engine/events/TouchPhase.h"
#include "engine/events/TouchProcessor.h"
#include "Kelpmoor2.h"
#include "scenes/Scene.h"
#include "scenes/SceneTable.h"
#include "support/HeadlessEngine.h"

namespace {

using engine::events::TouchPhase;
using km2test::HeadlessEngine;
using lang::Ref;
using Placement = scenes::Scene::Placement;

// A scene with a main layer and a chosen placement, driven frame by frame by the test.
class FrameScene : public scenes::Scene {
public:
    explicit FrameScene(Placement placement) : Scene("FrameScene"), placement_(placement) {}
    // Builds an enter-frame event and hands it straight to onEnterFrame, so the test steps the
    // camera spring and the layer placement one frame at a time without running the engine's loop.
    void frame(double passedTime) {
        auto e = lang::make<engine::events::EnterFrameEvent>("enterFrame", passedTime);
        onEnterFrame(e.get());
    }
    // Places the test's own layer with the placement given to the constructor, so each placement
    // variant can be checked on the same scene.
    void updateParalax(double pt) override { placeLayers(layer.get(), placement_, pt); }

    // Sorted form with one item that can be dragged from "Item" onto "Target". Its ended-touch
    // handling follows the usual pattern: only on an enabled sensor it began on.
    void onTouchSensor(engine::events::TouchEvent* e) override {
        // Fills sTouchesBegan, sTouchesMoved and sTouchesEnded, which the three loops below read.
        sortTouches(e);
        for (const auto& t : sTouchesBegan) {
            recordPress(e, t.get());
            display::ISensor* s = touchSensor(t.get());
            // A drag starts only when none is in progress, so a second finger on "Item" leaves the
            // first finger as the carrier, as the multi-finger drag case checks through
            // dragTouchId.
            if (s && s->sensorName() == "Item" && !draggingObject) {
                // mPoint gets the touch's location in the scene's space before the drag starts;
                // the drag tests then find the item at the finger's stage point.
                t->getLocation(this, mPoint);
                onDragItemObject(lang::make<engine::display::Sprite>().get());
            }
        }
        // Every moved touch is passed on, yet the drag test expects only the carrying finger to
        // move the item.
        for (const auto& t : sTouchesMoved) followTouch(t.get());
        for (const auto& t : sTouchesEnded) {
            display::ISensor* s = touchSensor(t.get());
            if (!s || !s->enabled()) continue;  // the literal pattern: a disabled start sensor is skipped
            if (display::ISensor* tapped = tapTarget(t.get())) taps.push_back(tapped->sensorName().str());
            // Only the finger that carries the item drops it; another finger's end leaves the item
            // in hand.
            if (carriesItem(t.get())) dropOrReturn(t.get());
        }
    }
    // The second drag case expects a drop at "Target" even though the ended-touch loop skips a
    // touch whose start sensor was disabled, so that drop comes through this hook, which runs the
    // same drop as the loop.
    void onDragTouchEnded(engine::events::Touch* touch) override { dropOrReturn(touch); }
    void dropOrReturn(engine::events::Touch* t) {
        // The registry is asked for the sensor under the touch's global point; no sensor there is
        // recorded as "miss".
        display::ISensor* hit = mGlobal.hitTestSensor(host::geom::Point(t->globalX(), t->globalY()));
        drops.push_back(hit ? hit->sensorName().str() : "miss");
        // After this the drag tests expect no dragging object and zoom enabled again.
        removeDraggingObject();
    }
    using Scene::draggingObject;

    // A bare sprite that stands in for the main layer; SceneOnStage adds it after onInit.
    Ref<engine::display::Sprite> layer = lang::make<engine::display::Sprite>();
    std::vector<std::string> taps, drops;

private:
    Placement placement_;
};

struct SceneOnStage {
    // Puts a FrameScene on a headless stage of the given size and makes it the current scene
    // before onInit. The layer is added before addBoky, so the bars layer exists once the
    // constructor ends.
    SceneOnStage(int width, int height, Placement placement = Placement::StarsAndBars)
        : host(HeadlessEngine::Options{.width = width, .height = height}) {
        scene = lang::make<FrameScene>(placement);
        // Index 0 puts the scene below any other child of the root.
        static_cast<engine::display::DisplayObjectContainer*>(host.engine->root())->addChildAt(scene, 0);
        core::Global::currentScene = scene;
        scene->onInit();
        scene->addChild(scene->layer);
        scene->addBoky();
    }
    ~SceneOnStage() {
        // Skips the unload when no scene is current, as after a test that has already unloaded the
        // scene itself.
        if (core::Global::currentScene) core::Global::instance().unloadScene();
    }
    engine::events::TouchProcessor& touches() { return *host.engine->touchProcessor(); }
    // One 60th of a second lets the touch processor dispatch what was enqueued.
    void pump() { touches().advanceTime(1.0 / 60); }
    HeadlessEngine host;
    Ref<FrameScene> scene;
};

// The camera spring and the main-layer placement written out step by step, as the reference.
struct Reference {
    double focusY, focusZoom, VY, VScale, AC, ACScale, realAC, realACScale, VAC, VACScale, ACStart, ACSpeed, cam,
        camY, camZoom, positionX, positionY, scalePercent, yMin, yMax, aspect, centerX, centerY, sceneScale,
        stageWidth, stageHeight;
    bool wide;

    // Copies the scene's whole camera state at one moment; from then on the copy is advanced only
    // by step(), so the two must start from the same state.
    explicit Reference(const scenes::Scene& s, double stageW)
        : focusY(s._focusY), focusZoom(s._focusZoom), VY(s._focusVY), VScale(s._focusVScale), AC(s._focusAC),
          ACScale(s._focusACScale), realAC(s._focusRealAC), realACScale(s._focusRealACScale), VAC(s._focusVAC),
          VACScale(s._focusVACScale), ACStart(s._focusACStart), ACSpeed(s._focusACSpeed), cam(s.focusCam()),
          camY(s._focusCamY), camZoom(s._focusCamZoom), positionX(s.positionX), positionY(s.positionY),
          scalePercent(s.scalePercent), yMin(s._focusYMin), yMax(s._focusYMax), aspect(s.stageAspectRatio),
          centerX(s.stageCenterX), centerY(s.stageCenterY), sceneScale(s.scaleX()), stageWidth(stageW),
          stageHeight(s.stageHeight), wide(s.bIsWide) {}

    // The order below is the rule: blend and clamp the focus, spring the two accelerations, push
    // the velocities, ease them in, move, then damp. The test compares bit for bit, so any
    // reordering breaks it. Example blend: with cam 0.25, focusY 0 and camY 0.4, focusY becomes
    // 0.1.
    void step() {
        if (cam > 0) {
            focusY = focusY + cam * (camY - focusY);
            focusZoom = focusZoom + cam * (camZoom - focusZoom);
            // The upper bound is tested first, so when yMax lies below yMin the focus ends at
            // yMax.
            if (focusY > yMax) focusY = yMax;
            else if (focusY < yMin) focusY = yMin;
        }
        // The factor is 0.026 / 0.05 = 0.52: a gap of 0.1 between AC and realAC adds 0.052 to VAC.
        // VAC is then damped to a tenth after it moves realAC.
        VAC = VAC + (AC - realAC) / 0.05 * 0.026;
        realAC = realAC + VAC;
        VAC = VAC * 0.1;
        VACScale = VACScale + (ACScale - realACScale) / 0.05 * 0.016;
        realACScale = realACScale + VACScale;
        VACScale = VACScale * 0.2;
        // The zoom velocity grows more slowly the larger realACScale is, and the vertical velocity
        // below likewise with realAC times the aspect ratio.
        VScale = VScale + (focusZoom - scalePercent) / realACScale * 0.026;
        VY = VY + (focusY - positionY) / (realAC * aspect) * 0.026;
        // While the ease-in factor is below 1, both velocities are scaled by it and it grows by
        // ACSpeed. From 1 on it no longer changes.
        if (ACStart < 1) {
            VY = VY * ACStart;
            VScale = VScale * ACStart;
            ACStart = ACStart + ACSpeed;
        }
        // Only a wide stage moves the camera vertically; on a narrow one positionY keeps its value
        // and only the zoom springs.
        if (wide) positionY = positionY + VY;
        scalePercent = scalePercent + VScale;
        // Damping comes after the move, so each frame's move uses the undamped velocity.
        VY = VY * 0.3;
        VScale = VScale * 0.2;
    }
    // The layer's scale is one plus the zoom: scalePercent 0.25 gives 1.25.
    double layerScale() const { return scalePercent + 1; }
    double sx() const { return positionX / centerX * 0.5; }
    double sy() const { return positionY / centerY * 0.5; }
    // The scaled artwork's excess over the stage, negative when the stage is wider: 1700 - 2400 =
    // -700 at scene scale 1.
    double tx() const { return sceneScale * 1700 - stageWidth; }
    double ty() const { return sceneScale * 1200 - stageHeight; }
    // Example for 2400 x 1200 with positionX 300 and zoom 0.25: sx = 300 / 1200 * 0.5 = 0.125, so
    // x = 0.125 * (-700 + 212.5) = -60.9375.
    double layerX() const { return sx() * (tx() + (layerScale() * 850 - 850)); }
    // Same case with positionY -240: sy = -240 / 600 * 0.5 = -0.2 and ty = 0, so y = -0.2 * 150 =
    // -30.
    double layerY() const { return sy() * (ty() + (layerScale() * 600 - 600)); }
};

TEST(SceneFrame, SpringAndPlacementFollowTheStepsExactlyOnEveryStageShape) {
    struct Stage {
        int w, h;
    };
    // The artwork's own size, 4:3 at two scales, stages wider than the artwork, 16:9 and a
    // portrait stage.
    for (const Stage& st : std::vector<Stage>{
             {1700, 1200}, {1024, 768}, {2048, 1536}, {2400, 1200}, {2436, 1125}, {1920, 1080}, {800, 1280}}) {
        SCOPED_TRACE(testing::Message() << st.w << "x" << st.h);
        SceneOnStage s(st.w, st.h);
        FrameScene& scene = *s.scene;
        // A scripted move half blended in, a horizontal offset from the player, a fresh ease-in.
        scene.focusTo(0.3, 0.45, 0.2, true);
        scene.setFocusCam(0.25);
        scene.positionX = 140;
        scene._focusACStart = 0.1;
        Reference ref(scene, st.w);
        for (int frame = 0; frame < 240; ++frame) {
            // From frame 120 the scene and the reference both lose the scripted blend, and both
            // get the same far target, which only the clamp keeps in range.
            if (frame == 120) {
                // The player takes over: no scripted blend, a far target the clamp must hold.
                scene.setFocusCam(0);
                ref.cam = 0;
                scene._focusY = ref.focusY = -1e6;
            }
            scene.frame(1.0 / 60);
            ref.step();
            // ASSERT_EQ on doubles demands identical bits, not closeness.
            ASSERT_EQ(scene.positionY, ref.positionY) << "frame " << frame;
            ASSERT_EQ(scene.scalePercent, ref.scalePercent) << "frame " << frame;
            ASSERT_EQ(scene._focusY, ref.focusY) << "frame " << frame;
            ASSERT_EQ(scene._focusZoom, ref.focusZoom) << "frame " << frame;
            ASSERT_EQ(scene._focusRealAC, ref.realAC) << "frame " << frame;
            ASSERT_EQ(scene._focusRealACScale, ref.realACScale) << "frame " << frame;
            ASSERT_EQ(scene._focusACStart, ref.ACStart) << "frame " << frame;
            ASSERT_EQ(scene.layer->scaleX(), ref.layerScale());
            ASSERT_EQ(scene.layer->x(), ref.layerX()) << "frame " << frame;
            ASSERT_EQ(scene.layer->y(), ref.layerY()) << "frame " << frame;
            // Under StarsAndBars the bars layer follows the main layer's position and scale.
            ASSERT_EQ(scenes::Scene::_layerBoky->x(), scene.layer->x());
            ASSERT_EQ(scenes::Scene::_layerBoky->y(), scene.layer->y());
            ASSERT_EQ(scenes::Scene::_layerBoky->scaleX(), scene.layer->scaleX());
        }
        EXPECT_EQ(scene.positionX, 140) << "the spring never moves the camera sideways";
        if (!scene.bIsWide) {
            EXPECT_EQ(scene.positionY, 0) << "on a narrow stage only the zoom springs";
        }
    }
}

TEST(SceneFrame, ClampTestsTheUpperBoundFirstAndTheEaseInStopsAtOne) {
    // A 2400 x 1200 stage is used.
    SceneOnStage s(2400, 1200);
    FrameScene& scene = *s.scene;
    // The bounds are crossed on purpose: with cam 1 the focus jumps to camY 5, which is above yMax
    // -10, and the clamp stops at yMax without testing yMin.
    scene._focusYMax = -10;
    scene._focusYMin = 10;
    scene.setFocusCam(1);
    scene._focusCamY = 5;
    // A frame with zero passed time still advances the spring, and the ease-in below counts such
    // frames.
    scene.frame(0);
    EXPECT_EQ(scene._focusY, -10);

    scene._focusACStart = 1.0;
    scene.frame(0);
    EXPECT_EQ(scene._focusACStart, 1.0);
    scene._focusACStart = 0.1;
    int frames = 0;
    while (scene._focusACStart < 1) {
        scene.frame(0);
        ++frames;
    }
    EXPECT_EQ(frames, 180);  // the ease-in scales 180 frames
}

TEST(SceneFrame, PlacementVariantsPlaceStarsAndBarsOrLeaveThem) {
    struct Case {
        Placement variant;
        bool starsPlaced, barsFollow;
    };
    for (const Case& c : std::vector<Case>{{Placement::StarsAndBars, false, true},
                                           {Placement::StarsPlacedAndBars, true, true},
                                           {Placement::BarsThenStars, false, true},
                                           {Placement::BarsOnly, false, true},
                                           {Placement::LayerOnly, false, false}}) {
        SceneOnStage s(2400, 1200, c.variant);
        FrameScene& scene = *s.scene;
        auto stars = lang::make<engine::display::Sprite>();
        stars->setScale(0.5);
        stars->setX(7);
        stars->setY(9);
        // The star field is handed to the scene here and taken back before the scene is destroyed.
        scene._layerHvezdy = stars;
        // -3 is a marker: a placement that leaves the bars alone keeps it.
        scenes::Scene::_layerBoky->setX(-3);
        scene.positionX = 300;
        scene.positionY = -240;
        scene.scalePercent = 0.25;
        scene.updateParalax(0);
        // On 2400 x 1200 the centre is (1200, 600) and the scene scale is 1, as in the reference's
        // formulas.
        const double sx = 300.0 / 1200 * 0.5, sy = -240.0 / 600 * 0.5;
        const double tx = 1700.0 - 2400, ty = 1200.0 - 1200;
        EXPECT_EQ(scene.layer->x(), sx * (tx + (1.25 * 850 - 850)));
        EXPECT_EQ(scene.layer->y(), sy * (ty + (1.25 * 600 - 600)));
        // The stars move sideways by 0.8 of the excess width, but by the full excess height.
        EXPECT_EQ(stars->x(), c.starsPlaced ? sx * (tx * 0.8 + (0.5 * 850 - 850)) : 7);
        EXPECT_EQ(stars->y(), c.starsPlaced ? sy * (ty + (0.5 * 600 - 600)) : 9);
        EXPECT_EQ(scenes::Scene::_layerBoky->x(), c.barsFollow ? scene.layer->x() : -3);
        scene._layerHvezdy = nullptr;
    }
    // At zoom 0 and no offset the layer sits at the origin at scale 1.
    SceneOnStage s(1024, 768, Placement::BarsOnly);
    s.scene->scalePercent = 0;
    s.scene->updateParalax(0);
    EXPECT_EQ(s.scene->layer->x(), 0);
    EXPECT_EQ(s.scene->layer->y(), 0);
    EXPECT_EQ(s.scene->layer->scaleX(), 1);
}

// Stage points of the test's sensors on an 1700 x 1200 stage (scene scale 1, centred).
constexpr double kItemX = 100 - 850 + 20, kItemY = 100 - 600 + 20;
constexpr double kTargetX = 600 - 850 + 20, kTargetY = 100 - 600 + 20;

struct DragStage : SceneOnStage {
    DragStage() : SceneOnStage(1700, 1200) {
        // The pivot puts the artwork's top-left corner at (-850, -600) in the scene's space.
        scene->layer->setPivotX(850);
        scene->layer->setPivotY(600);
        // "BG" spans the whole artwork, and the drag tests expect the smaller sensors added after
        // it to be reported where they overlap it.
        scene->addQuadSensor(scene->layer.get(), "BG", 0, 0, 1700, 1200);
        scene->addQuadSensor(scene->layer.get(), "Item", 100, 100, 40, 40);
        scene->addQuadSensor(scene->layer.get(), "Target", 600, 100, 40, 40);
        // Zoom starts enabled so the tests can see a drag turn it off and a drop turn it on.
        scene->setZoomEnabled(true);
    }
    void touch(int id, const char* phase, double x, double y) {
        touches().enqueue(id, phase, x + 850, y + 600);
        pump();
    }
};

TEST(SceneDrag, TheLiftingFingerAlwaysEndsItsDrag) {
    // Dropped where it lands.
    {
        DragStage s;
        s.touch(1, TouchPhase::BEGAN, kItemX, kItemY);
        ASSERT_TRUE(s.scene->draggingObject);
        EXPECT_EQ(s.scene->dragTouchId(), 1);
        EXPECT_FALSE(s.scene->zoomEnabled());
        s.touch(1, TouchPhase::MOVED, kTargetX, kTargetY);
        EXPECT_EQ(s.scene->draggingObject->x(), kTargetX);
        s.touch(1, TouchPhase::ENDED, kTargetX, kTargetY);
        EXPECT_EQ(s.scene->drops, std::vector<std::string>{"Target"});
        EXPECT_FALSE(s.scene->draggingObject);
        EXPECT_TRUE(s.scene->zoomEnabled());
    }
    // The sensor it began on was disabled meanwhile: the scene's own handling skips the touch;
    // the finger still ends the drag, dropped where it lands.
    {
        DragStage s;
        s.touch(1, TouchPhase::BEGAN, kItemX, kItemY);
        core::Global::instance().disableSensor("Item");
        s.touch(1, TouchPhase::MOVED, kTargetX, kTargetY);
        s.touch(1, TouchPhase::ENDED, kTargetX, kTargetY);
        EXPECT_EQ(s.scene->drops, std::vector<std::string>{"Target"});
        EXPECT_FALSE(s.scene->draggingObject);
        EXPECT_TRUE(s.scene->zoomEnabled()) << "the camera is the player's again";
    }
    // Another finger is down and lifts first: the item stays in the hand of the first finger,
    // which alone moves and drops it.
    {
        DragStage s;
        s.touch(1, TouchPhase::BEGAN, kItemX, kItemY);
        // The second finger also starts on "Item", but a drag is already held, so nothing new is
        // lifted.
        s.touch(2, TouchPhase::BEGAN, kItemX + 5, kItemY + 5);
        EXPECT_EQ(s.scene->dragTouchId(), 1);
        s.touch(2, TouchPhase::MOVED, kTargetX, kTargetY);
        EXPECT_EQ(s.scene->draggingObject->x(), kItemX) << "only the carrying finger moves the item";
        s.touch(2, TouchPhase::ENDED, kTargetX, kTargetY);
        EXPECT_TRUE(s.scene->draggingObject) << "the other finger's end is no drop";
        EXPECT_TRUE(s.scene->drops.empty());
        // Artwork point (400, 900) lies outside both "Item" and "Target", which span x 100-140 and
        // 600-640 at y 100-140.
        s.touch(1, TouchPhase::ENDED, 400 - 850, 900 - 600);  // on "BG" only
        EXPECT_EQ(s.scene->drops, std::vector<std::string>{"BG"});
        EXPECT_FALSE(s.scene->draggingObject);
    }
}

TEST(SceneDrag, WithoutADropOfItsOwnTheSceneGetsTheItemBack) {
    // Has no drop handling and no onDragTouchEnded of its own, so ending the drag falls to the
    // base scene.
    class PlainScene : public scenes::Scene {
    public:
        PlainScene() : Scene("Plain") {}
        void onTouchSensor(engine::events::TouchEvent* e) override {
            sortTouches(e);
            if (!sTouchesBegan.empty() && !draggingObject) {
                onDragItemObject(lang::make<engine::display::Sprite>().get());
            }
        }
        using Scene::draggingObject;
    };
    HeadlessEngine host(HeadlessEngine::Options{.width = 1700, .height = 1200});
    auto scene = lang::make<PlainScene>();
    static_cast<engine::display::DisplayObjectContainer*>(host.engine->root())->addChildAt(scene, 0);
    core::Global::currentScene = scene;
    scene->onInit();
    // The sensor spans the scene's points -50 to 50 each way, and a touch at stage (850, 600) hits
    // it.
    scene->addQuadSensor(scene.get(), "Item", -50, -50, 100, 100);
    host.engine->touchProcessor()->enqueue(4, TouchPhase::BEGAN, 850, 600);
    host.engine->touchProcessor()->advanceTime(0.016);
    ASSERT_TRUE(scene->draggingObject);
    EXPECT_EQ(scene->dragTouchId(), 4);
    host.engine->touchProcessor()->enqueue(4, TouchPhase::ENDED, 850, 600);
    host.engine->touchProcessor()->advanceTime(0.016);
    EXPECT_FALSE(scene->draggingObject);
    EXPECT_TRUE(scene->zoomEnabled());
    // No fixture owns this scene, so the test unloads it itself.
    core::Global::instance().unloadScene();
}

TEST(SceneTouch, SimpleFormActsOnAnEnabledSensorWhenATouchEnded) {
    class SimpleScene : public scenes::Scene {
    public:
        SimpleScene() : Scene("Simple") {}
        void onTouchSensor(engine::events::TouchEvent* e) override {
            // Acts only on what releasedOn returns: nothing for a began touch, and nothing once
            // the sensor is disabled.
            if (display::ISensor* s = releasedOn(e, noCameraDrag)) acted.push_back(s->sensorName().str());
        }
        bool noCameraDrag = true;
        std::vector<std::string> acted;
    };
    HeadlessEngine host(HeadlessEngine::Options{.width = 1700, .height = 1200});
    auto scene = lang::make<SimpleScene>();
    static_cast<engine::display::DisplayObjectContainer*>(host.engine->root())->addChildAt(scene, 0);
    core::Global::currentScene = scene;
    scene->onInit();
    scene->addQuadSensor(scene.get(), "Spot", -50, -50, 100, 100);
    auto& touches = *host.engine->touchProcessor();
    touches.enqueue(1, TouchPhase::BEGAN, 850, 600);
    touches.advanceTime(0.016);
    EXPECT_TRUE(scene->acted.empty()) << "a began touch does nothing";
    touches.enqueue(1, TouchPhase::ENDED, 850, 600);
    touches.advanceTime(0.016);
    EXPECT_EQ(scene->acted, std::vector<std::string>{"Spot"});
    // Disabled while the finger was down: its end does nothing.
    touches.enqueue(2, TouchPhase::BEGAN, 850, 600);
    touches.advanceTime(0.016);
    // Disabled between the touch's start and end, so the end acts on nothing.
    core::Global::instance().disableSensor("Spot");
    touches.enqueue(2, TouchPhase::ENDED, 850, 600);
    touches.advanceTime(0.016);
    EXPECT_EQ(scene->acted.size(), 1u);
    core::Global::instance().unloadScene();
}

TEST(SceneTimers, DisposeCancelsTheScenesTimersAndFiredOnesAreForgotten) {
    SceneOnStage s(1024, 768);
    int fired = 0;
    // The returned ids identify timers for clearTimeout; the cancelled one differs from the first.
    const std::uint32_t first = s.scene->setTimeout([&] { ++fired; }, 100);
    s.scene->setTimeout([&] { fired += 10; }, 500);
    const std::uint32_t cancelled = s.scene->setTimeout([&] { fired += 100; }, 50);
    s.scene->clearTimeout(cancelled);
    EXPECT_NE(first, cancelled);
    EXPECT_EQ(s.scene->pendingTimers(), 2u);
    // Advancing 100 fires the 100 timer only; the 500 one stays pending.
    s.host.runtime->advance(100);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(s.scene->pendingTimers(), 1u);
    // Unloading disposes the scene, so its pending timer is dropped both from the scene and from
    // the runtime.
    core::Global::instance().unloadScene();  // disposes the scene
    EXPECT_EQ(s.scene->pendingTimers(), 0u);
    s.host.runtime->advance(1000);
    EXPECT_EQ(fired, 1) << "no timer reaches the disposed scene";
    EXPECT_EQ(s.host.runtime->pendingTimers(), 0u);
}

}  // namespace

namespace {

TEST(SceneTable, EveryLevelOfTheShellHasOneRowWithItsSaveSlot) {
    const auto& rows = scenes::SceneTable::rows();
    ASSERT_EQ(rows.size(), game::Kelpmoor2::sceneNames().size());
    for (const std::string& name : game::Kelpmoor2::sceneNames()) {
        SCOPED_TRACE(name);
        const scenes::SceneInfo* row = scenes::SceneTable::find(name);
        ASSERT_TRUE(row);
        // "Logo" and "Strojovna" carry slot -1; every other scene carries the slot that
        // core::Global::slotOf gives for its name.
        const bool slotted = name != "Logo" && name != "Strojovna";
        EXPECT_EQ(row->slot, slotted ? core::Global::slotOf(name) : -1);
        // Scenes without a star field never use a placement that touches one.
        if (!row->starField) {
            EXPECT_TRUE(row->placement == Placement::BarsOnly || row->placement == Placement::LayerOnly);
        }
    }
    // "Outro" has no row.
    EXPECT_EQ(scenes::SceneTable::find("Outro"), nullptr);
}

}  // namespace
