// A stub scene in the running game: taps and drags through the engine's touch processor reach its
// sensors, and switching scenes many times leaves nothing behind.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kelpmoor2.h"
#include "core/Global.h"
#include "display/ISensor.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/events/Touch.h"
#include "engine/events/TouchEvent.h"
#include "host/display/Stage.h"
#include "host/geom/Point.h"
#include "host/geom/Rectangle.h"
#include "scenes/Scene.h"
#include "support/Input.h"
#include "support/ShellFixture.h"

namespace {

using core::Global;
using lang::Ref;

// Four sensors over its artwork, a scripted camera move and the side bars, as a real scene sets
// itself up. Touches on "Item" lift a quad under the finger; dropping it asks the registry which
// sensor lies under the finger.
class StubScene : public scenes::Scene {
public:
    StubScene(const std::string& name, std::vector<std::string>& record) : Scene(name), record_(record) {}

    void onInit() override {
        Scene::onInit();
        addQuadSensor(this, "BG", -850, -600, 1700, 1200);
        addQuadSensor(this, "Door", 200, -100, 200, 200);
        addQuadSensor(this, "Item", -300, -100, 100, 100);
        addQuadSensor(this, "P3", -100, 300, 50, 50);
        focusTo(0.2, 0.1, 0.1);
        addBoky();
    }

    void onTouchSensor(engine::events::TouchEvent* event) override {
        for (const Ref<engine::events::Touch>& touch : event->touches()) {
            if (touch->phase() == "hover") continue;
            const std::string target = touch->target() ? touch->target()->name().str() : "?";
            record_.push_back(target + ":" + touch->phase());
            if (target != "Item") continue;
            touch->getLocation(this, mPoint);
            if (touch->phase() == "began") {
                const Ref<engine::display::Quad> item = lang::make<engine::display::Quad>(20, 20, 0x00FF00);
                onDragItemObject(item.get());
                EXPECT_FALSE(zoomEnabled()) << "the camera holds still while an item is dragged";
            } else if (touch->phase() == "moved" && draggingObject) {
                draggingObject->setX(mPoint.x);
                draggingObject->setY(mPoint.y);
            } else if (touch->phase() == "ended") {
                const host::geom::Point at(touch->globalX(), touch->globalY());
                display::ISensor* hit = mGlobal.hitTestSensor(at);
                record_.push_back("drop:" + (hit ? hit->sensorName().str() : std::string("none")));
                removeDraggingObject();
            }
        }
    }

    bool dragging() const { return static_cast<bool>(draggingObject); }

private:
    std::vector<std::string>& record_;
};

class SceneLife : public km2test::ShellTest {
protected:
    void SetUp() override {
        for (const char* level : {"Univerzal", "Logo", "Intro"}) writeLevel(level);
        for (const std::string& name : game::Kelpmoor2::sceneNames())
            game::Kelpmoor2::registerScene(name, [this, name] { return lang::make<StubScene>(name, record); });
        startMain();
        ASSERT_GE(runUntil([] { return static_cast<bool>(Global::currentScene); }), 0);
        runtime.runFrames(150);  // the menu and the first fade are done
        record.clear();
    }
    StubScene& scene() { return static_cast<StubScene&>(*Global::currentScene); }
    // The centre of a sensor on the native stage.
    host::geom::Point centreOf(const std::string& name) {
        display::ISensor* sensor = Global::instance().getSensor(name);
        EXPECT_TRUE(sensor) << name;
        const host::geom::Rectangle r = sensor->sensorObject().getBounds(sensor->sensorObject().stage());
        return host::geom::Point(r.x + r.width / 2, r.y + r.height / 2);
    }
    bool switchTo(const std::string& level) {
        Global::instance().loadScene(level);
        runtime.advance(17);
        return runUntil([&] { return Global::currentScene && Global::currentLevel == level; }, 60) >= 0;
    }
};

TEST_F(SceneLife, ATapReachesTheSceneThroughItsSensor) {
    const host::geom::Point door = centreOf("Door");
    km2test::tap(runtime.stage(), door.x, door.y);
    runtime.runFrames(2);
    EXPECT_EQ(record, (std::vector<std::string>{"Door:began", "Door:ended"}));
    record.clear();
    // A disabled sensor lets the tap through to the one below it.
    Global::instance().disableSensor("Door");
    km2test::tap(runtime.stage(), door.x, door.y);
    runtime.runFrames(2);
    EXPECT_EQ(record, (std::vector<std::string>{"BG:began", "BG:ended"}));
    EXPECT_EQ(fatalText(), "");
}

TEST_F(SceneLife, AnItemDraggedOntoASensorIsDroppedThere) {
    const host::geom::Point item = centreOf("Item");
    const host::geom::Point door = centreOf("Door");
    km2test::drag(runtime.stage(), item.x, item.y, door.x, door.y, 4);
    runtime.runFrames(2);
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(record.front(), "Item:began");
    EXPECT_EQ(record.back(), "drop:Door");
    EXPECT_FALSE(scene().dragging());
    EXPECT_TRUE(scene().zoomEnabled()) << "the camera moves again after the drop";
    // Dropped where no button is: the background takes it.
    record.clear();
    const host::geom::Point empty(item.x, item.y + 200);
    km2test::drag(runtime.stage(), item.x, item.y, empty.x, empty.y, 2);
    runtime.runFrames(2);
    EXPECT_EQ(record.back(), "drop:BG");
    EXPECT_EQ(fatalText(), "");
}

TEST_F(SceneLife, FiftySceneSwitchesLeaveNothingBehind) {
    // Warm up: pools and tables fill to their working size with the first switches.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(switchTo(i % 2 ? "Logo" : "Intro"));
    runtime.runFrames(150);
    trace.clear();
    const km2test::Footprint before = footprint();
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(switchTo(i % 2 ? "Logo" : "Intro")) << "switch " << i;
        // Use the scene a little: a tap on the item lifts and drops it; the tweens run out.
        const host::geom::Point item = centreOf("Item");
        km2test::tap(runtime.stage(), item.x, item.y);
        runtime.runFrames(150);
        trace.clear();
    }
    const km2test::Footprint after = footprint();
    EXPECT_EQ(after.listeners, before.listeners);
    EXPECT_EQ(after.animatables, before.animatables);
    EXPECT_EQ(after.timers, before.timers);
    EXPECT_EQ(after.sensors, before.sensors);
    EXPECT_EQ(after.heapFreeBytes, before.heapFreeBytes);
    // A few hundred bytes settle once (the same after 150 switches); a scene left behind would be
    // tens of kilobytes.
    EXPECT_LE(after.allocatedBytes, before.allocatedBytes + 4 * 1024)
        << "grew by " << (after.allocatedBytes - before.allocatedBytes) << " bytes over 50 switches";
    EXPECT_EQ(fatalText(), "");
}

}  // namespace
