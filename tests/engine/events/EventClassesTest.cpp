/*
 * Tests of the event classes. A parameterized suite checks toString for a plain Event and for
 * subclasses, including one in another namespace. Other tests cover Event construction and reset,
 * the type constants, EnterFrameEvent's passedTime read from its data, ResizeEvent's PointObject
 * data, and KeyboardEvent's fields and preventDefault. Dispatch goes through a bare
 * EventDispatcher to show that typed listeners receive the event as its own class.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "engine/events/EnterFrameEvent.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/KeyboardEvent.h"
#include "engine/events/PointObject.h"
#include "engine/events/ResizeEvent.h"
#include "lang/Error.h"
#include "lang/Function.h"

namespace test_touch {
// A subclass in another namespace: toString names the class without its namespace.
class TouchEvent : public engine::events::Event {
public:
    using Event::Event;
};
}  // namespace test_touch

namespace {

using namespace engine::events;

struct ToStringCase {
    const char* name;
    std::function<lang::Ref<Event>()> make;
    const char* expected;
};

// Lets gtest print a case by its name rather than by bytes.
void PrintTo(const ToStringCase& c, std::ostream* os) { *os << c.name; }

class EventToStringTest : public ::testing::TestWithParam<ToStringCase> {};

TEST_P(EventToStringTest, NamesClassTypeAndBubbles) {
    EXPECT_EQ(GetParam().make()->toString(), GetParam().expected);
}

// The last argument names each instance after its case, so failures show "Plain" or "Touch".
INSTANTIATE_TEST_SUITE_P(
    Forms, EventToStringTest,
    ::testing::Values(
        ToStringCase{"Plain", [] { return lang::make<Event>("complete"); }, "[Event type=\"complete\" bubbles=false]"},
        ToStringCase{"Touch", [] { return lang::Ref<Event>(lang::make<test_touch::TouchEvent>("touch", true)); },
                     "[TouchEvent type=\"touch\" bubbles=true]"},
        ToStringCase{"EnterFrame", [] { return lang::Ref<Event>(lang::make<EnterFrameEvent>("enterFrame", 0.5)); },
                     "[EnterFrameEvent type=\"enterFrame\" bubbles=false]"},
        ToStringCase{"Resize", [] { return lang::Ref<Event>(lang::make<ResizeEvent>("resize", 1, 2, true)); },
                     "[ResizeEvent type=\"resize\" bubbles=true]"},
        ToStringCase{"Keyboard", [] { return lang::Ref<Event>(lang::make<KeyboardEvent>("keyDown")); },
                     "[KeyboardEvent type=\"keyDown\" bubbles=false]"}),
    [](const ::testing::TestParamInfo<ToStringCase>& info) { return std::string(info.param.name); });

TEST(Event, ConstructionAndReset) {
    // The arguments are type, bubbles and data.
    auto e = lang::make<Event>("x", true, lang::Value(3));
    EXPECT_EQ(e->type(), "x");
    EXPECT_TRUE(e->bubbles());
    EXPECT_EQ(e->data().toInt32(), 3);
    EXPECT_EQ(e->target(), nullptr);
    EXPECT_FALSE(e->stopsPropagation());

    e->stopPropagation();
    EXPECT_TRUE(e->stopsPropagation());
    EXPECT_FALSE(e->stopsImmediatePropagation());
    e->stopImmediatePropagation();
    EXPECT_TRUE(e->stopsImmediatePropagation());

    auto d = lang::make<EventDispatcher>();
    e->setTarget(d.get());
    e->setCurrentTarget(d.get());
    // reset returns the same event and replaces the type. It also clears bubbles, data, both
    // targets and both stop flags.
    Event* same = e->reset("a much longer type name than before");
    EXPECT_EQ(same, e.get());
    EXPECT_EQ(e->type(), "a much longer type name than before");
    EXPECT_FALSE(e->bubbles());
    EXPECT_TRUE(e->data().isNull());
    EXPECT_EQ(e->target(), nullptr);
    EXPECT_EQ(e->currentTarget(), nullptr);
    EXPECT_FALSE(e->stopsPropagation());
    EXPECT_FALSE(e->stopsImmediatePropagation());
}

TEST(Event, TypeConstants) {
    EXPECT_STREQ(Event::ENTER_FRAME, "enterFrame");
    EXPECT_STREQ(Event::CONTEXT3D_CREATE, "context3DCreate");
    EXPECT_STREQ(Event::REMOVE_FROM_JUGGLER, "removeFromJuggler");
    EXPECT_STREQ(Event::TEXTURES_RESTORED, "texturesRestored");
    EXPECT_STREQ(EnterFrameEvent::ENTER_FRAME, "enterFrame");
    EXPECT_STREQ(ResizeEvent::RESIZE, "resize");
    EXPECT_STREQ(KeyboardEvent::KEY_UP, "keyUp");
    EXPECT_STREQ(KeyboardEvent::KEY_DOWN, "keyDown");
}

TEST(EnterFrameEvent, PassedTimeIsTheDataAfterReset) {
    auto e = lang::make<EnterFrameEvent>(EnterFrameEvent::ENTER_FRAME, 0.016);
    EXPECT_DOUBLE_EQ(e->passedTime(), 0.016);
    EXPECT_FALSE(e->bubbles());
    // The stage reuses one event per frame through reset.
    e->reset(Event::ENTER_FRAME, false, lang::Value(0.25));
    EXPECT_DOUBLE_EQ(e->passedTime(), 0.25);

    // A typed listener receives it as its own class.
    auto d = lang::make<EventDispatcher>();
    double got = -1;
    d->addEventListener("enterFrame", lang::Function([&](EnterFrameEvent* f) { got = f->passedTime(); }));
    d->dispatchEvent(e.get());
    EXPECT_DOUBLE_EQ(got, 0.25);
}

TEST(ResizeEvent, DataIsAPointOfTheNewSize) {
    auto e = lang::make<ResizeEvent>(ResizeEvent::RESIZE, 1024, 768);
    EXPECT_EQ(e->width(), 1024);
    EXPECT_EQ(e->height(), 768);
    EXPECT_FALSE(e->bubbles());
    // as<PointObject> yields nothing for other data, and the ASSERT stops the test before it is
    // dereferenced.
    auto point = e->data().as<PointObject>();
    ASSERT_TRUE(point);
    EXPECT_EQ(point->point.x, 1024.0);
    EXPECT_EQ(point->point.y, 768.0);

    // A two-parameter listener gets the point as its data.
    auto d = lang::make<EventDispatcher>();
    double gotX = 0;
    // The second parameter is filled from the event's data, here the PointObject.
    d->addEventListener("resize", lang::Function([&](Event*, PointObject* p) { gotX = p->x(); }));
    d->dispatchEvent(e.get());
    EXPECT_EQ(gotX, 1024.0);

    // With non-point data, width() throws lang::Error, which shows that width is read from the
    // data.
    e->setData(lang::Value("not a point"));
    EXPECT_THROW(e->width(), lang::Error);
}

TEST(KeyboardEvent, FieldsInConstructorOrderAndKeyCodeAsData) {
    // (type, charCode, keyCode, keyLocation, ctrlKey, altKey, shiftKey)
    auto e = lang::make<KeyboardEvent>(KeyboardEvent::KEY_DOWN, 97u, 65u, 1u, true, false, true);
    EXPECT_EQ(e->type(), "keyDown");
    EXPECT_EQ(e->charCode(), 97u);
    EXPECT_EQ(e->keyCode(), 65u);
    EXPECT_EQ(e->keyLocation(), 1u);
    EXPECT_TRUE(e->ctrlKey());
    EXPECT_FALSE(e->altKey());
    EXPECT_TRUE(e->shiftKey());
    EXPECT_FALSE(e->bubbles());
    EXPECT_EQ(e->data().toUint32(), 65u);

    auto alt = lang::make<KeyboardEvent>(KeyboardEvent::KEY_UP, 0u, 0xFFFFFFFFu, 0u, false, true, false);
    EXPECT_TRUE(alt->altKey());
    EXPECT_FALSE(alt->ctrlKey());
    // 0xFFFFFFFF does not fit in int32, yet toUint32 returns it exactly.
    EXPECT_EQ(alt->data().toUint32(), 0xFFFFFFFFu);  // beyond int32: kept as a number

    // Given only a type, the codes are 0 and the modifier keys are false.
    auto defaults = lang::make<KeyboardEvent>("keyUp");
    EXPECT_EQ(defaults->charCode(), 0u);
    EXPECT_EQ(defaults->keyCode(), 0u);
    EXPECT_FALSE(defaults->shiftKey());
}

TEST(KeyboardEvent, ListenerCanPreventTheDefault) {
    auto d = lang::make<EventDispatcher>();
    d->addEventListener("keyDown", lang::Function([](KeyboardEvent* k) {
                            // The listener calls preventDefault only for keyCode 27, so only the
                            // escape event ends up with its default prevented.
                            if (k->keyCode() == 27u) k->preventDefault();
                        }));
    auto escape = lang::make<KeyboardEvent>("keyDown", 27u, 27u);
    auto other = lang::make<KeyboardEvent>("keyDown", 32u, 32u);
    EXPECT_FALSE(escape->isDefaultPrevented());
    d->dispatchEvent(escape.get());
    d->dispatchEvent(other.get());
    EXPECT_TRUE(escape->isDefaultPrevented());
    EXPECT_FALSE(other->isDefaultPrevented());
}

}  // namespace
