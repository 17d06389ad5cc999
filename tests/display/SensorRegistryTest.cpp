/*
 * Checks sensor quads and the shared `Global` sensor registry: how a sensor is built and switched,
 * lookup by name, removal and disposal, the enable and disable operations, hit testing and the
 * debug view. Each fixture test gets its own headless runtime and counts MOUSE_OVER events on its
 * stage, which the tests read as the registry refreshing the cursor. The registry itself is
 * process-wide (`Global::instance()`, `mSensors`, `sNumPressedTouches`, `sPoint`), so the sizes
 * checked below count only the sensors a test adds itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Global.h"
#include "display/SensorQuad.h"
#include "engine/display/Sprite.h"
#include "host/display/Stage.h"
#include "host/events/MouseEvent.h"
#include "host/headless/HeadlessRuntime.h"
#include "lang/Function.h"

namespace {

using core::Global;
using display::ISensor;
using display::SensorQuad;
using lang::Ref;

class SensorRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        // The listener goes on in SetUp, once the members `runtime` and `overListener` are both
        // built; from then on every refresh adds one to `hovers`.
        runtime.stage().addEventListener(host::events::MouseEvent::MOUSE_OVER, overListener);
    }

    // Registers a fresh quad and hands back its Ref, so the test can reach the same object the
    // registry now lists.
    Ref<SensorQuad> add(const std::string& name, double x = 0, double y = 0, double w = 10, double h = 10,
                        bool enabled = true) {
        Ref<SensorQuad> sensor = lang::make<SensorQuad>(name, x, y, w, h, enabled);
        registry().addSensor(sensor.get());
        return sensor;
    }
    Global& registry() { return Global::instance(); }

    host::headless::HeadlessRuntime runtime;
    int hovers = 0;
    // Captures `this`, so it only counts into the fixture that owns it.
    lang::Function overListener{[this](host::events::MouseEvent*) { ++hovers; }};
};

// A plain test with no fixture: building and switching a quad needs neither a runtime nor the
// registry.
TEST(SensorQuadTest, ConstructionAndEnabledSwitchTouchableAndVisibleTogether) {
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        Ref<SensorQuad> s = lang::make<SensorQuad>("Door", 5, 7, 30, 40, enabled, 0x123456);
        EXPECT_EQ(s->enabled(), enabled);
        EXPECT_EQ(s->touchable(), enabled);
        EXPECT_EQ(s->visible(), enabled);
        // Every quad reports the cursor "button" and the number id -2, whatever its name.
        EXPECT_EQ(s->sensorCursor(), "button");
        EXPECT_EQ(s->sensorNumId(), -2);
        EXPECT_EQ(s->sensorName(), "Door");
        EXPECT_EQ(s->x(), 5);
        EXPECT_EQ(s->y(), 7);
        EXPECT_EQ(s->width(), 30);
        EXPECT_EQ(s->height(), 40);
        EXPECT_EQ(s->color(), 0x123456u);
        EXPECT_TRUE(s->premultipliedAlpha());
        // The same value again still writes both flags.
        s->setTouchable(!enabled);
        s->setVisible(!enabled);
        // The flags were just set opposite to `enabled`. Both coming back shows that setEnabled
        // writes them even when the enabled value does not change.
        s->setEnabled(enabled);
        EXPECT_EQ(s->touchable(), enabled);
        EXPECT_EQ(s->visible(), enabled);
    }
    // With no enabled flag and no colour given, the quad is yellow.
    EXPECT_EQ(lang::make<SensorQuad>("Y", 0, 0, 1, 1)->color(), 0xFFFF00u);
}

TEST_F(SensorRegistry, LaterSensorOfANameWinsAndRemovalTakesOneEntry) {
    Ref<SensorQuad> first = add("Door");
    Ref<SensorQuad> second = add("Door");
    // Two entries share the name "Door"; the lookup answers with the one added later.
    EXPECT_EQ(registry().getSensor("Door"), second.get());
    EXPECT_EQ(registry().getSensor("Window"), nullptr);

    first->setEnabled(false);
    second->setEnabled(false);
    // Only the entry the lookup finds is switched, so the earlier "Door" stays off.
    registry().enableSensor("Door");
    EXPECT_FALSE(first->enabled());
    EXPECT_TRUE(second->enabled());

    // A sensor registered twice loses one entry per removal; its listener goes with the first.
    add("Bed");
    Ref<SensorQuad> twice = lang::make<SensorQuad>("Key", 0, 0, 1, 1);
    registry().addSensor(twice.get());
    registry().addSensor(twice.get());
    EXPECT_TRUE(twice->hasEventListener("touch"));
    registry().removeSensor(twice.get());
    // Door, Door, Bed, Key and Key make five entries; one removal leaves four, and "Key" is still
    // found.
    EXPECT_EQ(Global::mSensors.size(), 4u);
    EXPECT_EQ(registry().getSensor("Key"), twice.get());
    registry().removeSensor(twice.get());
    EXPECT_EQ(registry().getSensor("Key"), nullptr);
    EXPECT_FALSE(twice->hasEventListener("touch"));

    // Absent objects and names change nothing.
    Ref<SensorQuad> stranger = lang::make<SensorQuad>("Door", 0, 0, 1, 1);
    registry().removeSensor(stranger.get());
    registry().removeSensorByName("Nothing");
    // Door, Door and Bed remain; the removals above took nothing.
    ASSERT_EQ(Global::mSensors.size(), 3u);

    // Removes the entry the lookup would find, the later "Door". That quad leaves its parent and
    // loses its touch listener, and the earlier "Door" answers from then on.
    registry().removeSensorByName("Door");
    EXPECT_EQ(registry().getSensor("Door"), first.get());
    EXPECT_EQ(second->parent(), nullptr);
    EXPECT_FALSE(second->hasEventListener("touch"));
}

TEST_F(SensorRegistry, DisposingASensorUnregistersItAndAnUnregisteredOneChangesNothing) {
    Ref<SensorQuad> kept = add("A");
    Ref<SensorQuad> gone = add("B");
    Ref<SensorQuad> stranger = lang::make<SensorQuad>("A", 0, 0, 1, 1);
    // `stranger` was never registered, so disposing it leaves the registry's two entries alone.
    stranger->dispose();
    EXPECT_EQ(Global::mSensors.size(), 2u);
    gone->dispose();
    ASSERT_EQ(Global::mSensors.size(), 1u);
    // Disposing `gone` takes its own entry, not the first match of some name.
    EXPECT_EQ(Global::mSensors[0].get(), kept.get());
}

TEST_F(SensorRegistry, ListOperationsWorkBackwardsConsumeTheArrayAndRefreshOnlyWithNoFingerDown) {
    Ref<SensorQuad> a = add("A");
    Ref<SensorQuad> b = add("B");
    Ref<SensorQuad> bg = add("BG");

    registry().disableSensor("Missing");
    registry().enableSensor("Missing");
    EXPECT_EQ(hovers, 0) << "an unknown name refreshes nothing";

    std::vector<lang::String> names{"A", "Missing"};
    // The vector is emptied as it is used. "A" is switched off and "Missing" is passed over, with
    // a single refresh for the whole list.
    registry().disableSensors(names);
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(a->enabled());
    EXPECT_TRUE(b->enabled());
    EXPECT_EQ(hovers, 1);

    std::vector<lang::String> unknown{"Missing"};
    registry().enableSensors(unknown);
    EXPECT_TRUE(unknown.empty());
    EXPECT_EQ(hovers, 2) << "the list operations refresh even when nothing matched";

    registry().disableAllSensors();
    EXPECT_FALSE(a->enabled());
    EXPECT_FALSE(b->enabled());
    EXPECT_TRUE(bg->enabled());
    EXPECT_EQ(hovers, 3) << "only the BG switch refreshes";
    // With false even "BG" goes off, but this call raises no refresh, and nor does
    // enableAllSensors below.
    registry().disableAllSensors(false);
    EXPECT_FALSE(bg->enabled());
    EXPECT_EQ(hovers, 3);
    registry().enableAllSensors();
    EXPECT_TRUE(a->enabled() && b->enabled() && bg->enabled());
    EXPECT_EQ(hovers, 3);

    // While a finger is down none of the four operations refreshes the cursor.
    Global::sNumPressedTouches = 1;
    std::vector<lang::String> both{"A", "B"};
    registry().disableSensor("A");
    registry().enableSensor("A");
    registry().disableSensors(both);
    // `both` is already empty, consumed by disableSensors, so nothing is enabled here; that is why
    // A and B both end disabled.
    registry().enableSensors(both);
    EXPECT_EQ(hovers, 3);
    EXPECT_FALSE(a->enabled());
    EXPECT_FALSE(b->enabled());
}

TEST_F(SensorRegistry, HitTestTakesTheLaterEnabledSensorInItsOwnSpace) {
    // The point is in the space of the tree's base (the stage in a running game).
    Ref<engine::display::Sprite> base = lang::make<engine::display::Sprite>();
    Ref<engine::display::Sprite> layer = lang::make<engine::display::Sprite>();
    base->addChild(layer.get());
    // The layer maps its point (lx, ly) to (100 + 2 lx, 2 ly) in the base, which is how each case
    // point below is written.
    layer->setX(100);
    layer->setScale(2);
    Ref<SensorQuad> under = add("Under", 0, 0, 50, 50);
    Ref<SensorQuad> over = add("Over", 10, 10, 20, 20);
    Ref<SensorQuad> rotated = add("Rotated", 200, 0, 40, 10);
    rotated->setRotation(engine::display::DisplayObject::PI / 2);  // now covers x 190..200, y 0..40
    for (auto* s : {under.get(), over.get(), rotated.get()}) layer->addChild(s);
    for (auto* s : {under.get(), over.get(), rotated.get()}) s->setAlpha(0);  // invisible, still hit

    struct Case {
        double x, y;
        const char* expected;
    };
    // Worked: (130, 30) is (15, 15) in the layer, inside both Over (10..30) and Under (0..50), and
    // the later Over wins. (110, 10) is (5, 5), only in Under. (490, 60) is (195, 30), inside the
    // turned quad. (530, 10) is (215, 5), past everything. (50, 10) is (-25, 5), left of the
    // layer.
    for (const Case& c : std::vector<Case>{{100 + 2 * 15, 2 * 15, "Over"},
                                           {100 + 2 * 5, 2 * 5, "Under"},
                                           {100 + 2 * 195, 2 * 30, "Rotated"},
                                           {100 + 2 * 215, 2 * 5, nullptr},
                                           {50, 10, nullptr}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        ISensor* hit = registry().hitTestSensor(host::geom::Point(c.x, c.y));
        if (c.expected) {
            ASSERT_NE(hit, nullptr);
            EXPECT_EQ(hit->sensorName(), c.expected);
        } else {
            EXPECT_EQ(hit, nullptr);
        }
    }
    // The local point of the last test stays in sPoint.
    EXPECT_DOUBLE_EQ(Global::sPoint.x, -25);
    EXPECT_DOUBLE_EQ(Global::sPoint.y, 5);

    over->setEnabled(false);
    // With Over switched off, the same point falls through to the earlier Under.
    EXPECT_EQ(registry().hitTestSensor(host::geom::Point(130, 30)), under.get());
    under->setEnabled(false);
    EXPECT_EQ(registry().hitTestSensor(host::geom::Point(130, 30)), nullptr);
}

TEST_F(SensorRegistry, DebugViewShowsEverySensorButBG) {
    Ref<SensorQuad> bg = add("BG");
    Ref<SensorQuad> door = add("Door");
    bg->setAlpha(0);
    door->setAlpha(0);
    // Switching the debug view on raises every sensor but "BG" to alpha 0.2; switching it off puts
    // them back to 0.
    registry().toggleSensorsVisibility();
    EXPECT_TRUE(registry().bDebuggingSensors);
    EXPECT_EQ(bg->alpha(), 0);
    EXPECT_DOUBLE_EQ(door->alpha(), 0.2);
    registry().toggleSensorsVisibility();
    EXPECT_FALSE(registry().bDebuggingSensors);
    EXPECT_EQ(door->alpha(), 0);
}

}  // namespace
