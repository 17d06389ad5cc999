/*
 * Tests the touch record and touch events against a small display tree. A touch keeps its current
 * and previous global position and converts either one into any object's local space. When its
 * target is set, it fixes the list of dispatchers from that target up to the root. A TouchEvent
 * looks up touches by target, phase and id through those lists. Sending one event through several
 * touches' lists reaches each dispatcher at most once, and a stop carries over to the later lists.
 */
#include "engine/events/Touch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display/DisplayObjectContainer.h"
#include "engine/errors/AbstractClassError.h"
#include "engine/events/TouchEvent.h"
#include "engine/events/TouchList.h"
#include "engine/events/TouchPhase.h"
#include "lang/Function.h"
#include "support/DisplayFixtures.h"

namespace {

using engine::display::DisplayObject;
using engine::display::DisplayObjectContainer;
using engine::events::Touch;
using engine::events::TouchEvent;
using engine::events::TouchList;
using engine::events::TouchPhase;
using host::geom::Point;
using km2test::Box;
using lang::make;
using lang::Ref;

// Constructing TouchPhase must throw. FAIL() runs only if the constructor returns, and the catch
// also pins the exact message text.
TEST(TouchPhaseNames, CannotBeInstantiated) {
    try {
        TouchPhase phase;
        FAIL();
    } catch (const engine::errors::AbstractClassError& e) {
        EXPECT_EQ(e.message(), "Cannot instantiate abstract class");
    }
}

TEST(TouchRecord, PositionsAndText) {
    // A new touch is in the hover phase before any setter runs.
    auto touch = make<Touch>(0);
    EXPECT_EQ(touch->phase(), "hover");
    touch->setGlobalX(10);
    touch->setGlobalY(20);
    EXPECT_EQ(touch->previousGlobalX(), 10);  // the first sample is its own previous one
    EXPECT_EQ(touch->previousGlobalY(), 20);
    // Moving to (15, 22) makes the previous position the last sample, so each setter saves the old
    // coordinate before it overwrites it.
    touch->setGlobalX(15);
    touch->setGlobalY(22);
    EXPECT_EQ(touch->previousGlobalX(), 10);
    EXPECT_EQ(touch->previousGlobalY(), 20);

    auto text = make<Touch>(0);
    text->setGlobalX(10);
    text->setGlobalY(20);
    text->setPhase(TouchPhase::BEGAN);
    // toString lists the id, both global coordinates and the phase name, in that order.
    EXPECT_EQ(text->toString(), "Touch 0: globalX=10, globalY=20, phase=began");
}

// root > group (x 100, scale 2) > box
class TouchTree : public ::testing::Test {
protected:
    // With group at x 100 and scale 2, a global point (gx, gy) maps into group and box space as
    // ((gx - 100) / 2, gy / 2). other sits beside group under root, outside that branch.
    void SetUp() override {
        group->setX(100);
        group->setScale(2);
        root->addChild(group);
        group->addChild(box);
        root->addChild(other);
    }
    Ref<DisplayObjectContainer> root = make<DisplayObjectContainer>();
    Ref<DisplayObjectContainer> group = make<DisplayObjectContainer>();
    Ref<Box> box = make<Box>(10, 10, "box");
    Ref<Box> other = make<Box>(10, 10, "other");
};

TEST_F(TouchTree, LocationsInALocalSpaceWithOrWithoutAResultPoint) {
    auto touch = make<Touch>(1);
    // Two samples per axis: the previous global point is (110, 20) and the current one is (120,
    // 30).
    touch->setGlobalX(110);
    touch->setGlobalY(20);
    touch->setGlobalX(120);
    touch->setGlobalY(30);

    const Point location = touch->getLocation(box.get());  // no result point: a new one
    // (120 - 100) / 2 = 10 and 30 / 2 = 15.
    EXPECT_EQ(location.x, 10);
    EXPECT_EQ(location.y, 15);
    const Point previous = touch->getPreviousLocation(group.get());
    // The previous sample in group space: (110 - 100) / 2 = 5 and 20 / 2 = 10.
    EXPECT_EQ(previous.x, 5);
    EXPECT_EQ(previous.y, 10);

    Point result(1, 1);
    // The overload that takes a result point writes into it and returns that same object, so the
    // addresses match.
    EXPECT_EQ(&touch->getLocation(box.get(), result), &result);
    EXPECT_EQ(result.x, 10);
    // Movement is the current minus the previous location in box space: (10 - 5, 15 - 10) = (5,
    // 5). Both fields of result are overwritten.
    touch->getMovement(box.get(), result);
    EXPECT_EQ(result.x, 5);
    EXPECT_EQ(result.y, 5);
}

TEST_F(TouchTree, TheChainIsFixedWhenTheTargetIsSet) {
    auto touch = make<Touch>(1);
    // Setting the target records the target and each ancestor up to root, three dispatchers here.
    // isTouching checks membership in that list, so other is excluded.
    touch->setTarget(box.get());
    EXPECT_TRUE(touch->isTouching(box.get()));
    EXPECT_TRUE(touch->isTouching(group.get()));
    EXPECT_TRUE(touch->isTouching(root.get()));
    EXPECT_FALSE(touch->isTouching(other.get()));
    ASSERT_EQ(touch->bubbleChain().size(), 3u);

    group->removeChild(box.get());  // the chain keeps what it had
    EXPECT_TRUE(touch->isTouching(group.get()));

    touch->setPhase(TouchPhase::MOVED);
    touch->setTapCount(2);
    touch->setTimestamp(1.5);
    touch->setCancelled(true);
    // clone copies the target, phase, tap count, timestamp and cancelled flag.
    const Ref<Touch> copy = touch->clone();
    EXPECT_EQ(copy->target(), box.get());
    EXPECT_EQ(copy->phase(), "moved");
    EXPECT_EQ(copy->tapCount(), 2);
    EXPECT_EQ(copy->timestamp(), 1.5);
    EXPECT_TRUE(copy->cancelled());
    EXPECT_FALSE(copy->isTouching(group.get()));  // its own chain, built from the tree of now
    // The clone holds its own chain object rather than sharing the original's.
    EXPECT_NE(copy->sharedBubbleChain().get(), touch->sharedBubbleChain().get());

    // Clearing the target empties the chain.
    touch->setTarget(nullptr);
    EXPECT_TRUE(touch->bubbleChain().empty());
}

TEST_F(TouchTree, EventLookups) {
    auto list = make<TouchList>();
    // make_touch appends each touch to the list in creation order, and the lookups below search in
    // that order.
    auto make_touch = [&](int id, const char* phase, DisplayObject* target, double time) {
        auto t = make<Touch>(id);
        t->setPhase(phase);
        t->setTarget(target);
        t->setTimestamp(time);
        list->items.push_back(t);
        return t;
    };
    auto t1 = make_touch(1, TouchPhase::ENDED, box.get(), 2.0);
    auto t2 = make_touch(2, TouchPhase::BEGAN, box.get(), 3.5);
    auto t3 = make_touch(3, TouchPhase::BEGAN, other.get(), 1.0);
    auto event = make<TouchEvent>(TouchEvent::TOUCH, list);

    // The event timestamp is the largest of the touches' timestamps (2.0, 3.5, 1.0), not the last
    // touch's.
    EXPECT_EQ(event->timestamp(), 3.5);
    // With no phase or id filter, the first touch in list order whose chain contains box wins.
    // That is t1, even though it has ended.
    EXPECT_EQ(event->getTouch(box.get()), t1);
    EXPECT_EQ(event->getTouch(box.get(), TouchPhase::BEGAN), t2);
    // A null phase means any phase. Id 2 selects t2, and an id that no touch has gives null.
    EXPECT_EQ(event->getTouch(box.get(), nullptr, 2), t2);
    EXPECT_EQ(event->getTouch(box.get(), nullptr, 5), nullptr);
    // group lies only on the chains of t1 and t2. The BEGAN filter drops the ended t1, and t3
    // targets other.
    EXPECT_EQ(event->getTouches(group.get(), TouchPhase::BEGAN), (std::vector<Ref<Touch>>{t2}));
    // All three chains reach root, so every touch comes back, in list order.
    EXPECT_EQ(event->getTouches(root.get()), (std::vector<Ref<Touch>>{t1, t2, t3}));
    EXPECT_TRUE(event->interactsWith(box.get()));
    // Once both touches on box have ended, interactsWith is false. A hover touch counts again.
    t2->setPhase(TouchPhase::ENDED);
    EXPECT_FALSE(event->interactsWith(box.get()));
    t2->setPhase(TouchPhase::HOVER);
    EXPECT_TRUE(event->interactsWith(box.get()));
    EXPECT_FALSE(event->shiftKey());
    EXPECT_EQ(event->toString(), "[TouchEvent type=\"touch\" bubbles=true]");

    auto empty = make<TouchEvent>(TouchEvent::TOUCH, make<TouchList>());
    // An event over an empty list reports -1 as its timestamp.
    EXPECT_EQ(empty->timestamp(), -1.0);
}

TEST_F(TouchTree, OneEventReachesEachDispatcherOnceAcrossChains) {
    std::vector<std::string> seen;
    // Each listener logs its tag and the label of the event's target, cast to Box. So every target
    // reached here must be a Box.
    auto listen = [&seen](const Ref<DisplayObject>& node, std::string tag) {
        node->addEventListener(TouchEvent::TOUCH, lang::Function([&seen, tag](TouchEvent* e) {
            seen.push_back(tag + "@" + static_cast<Box*>(e->target())->label());
        }));
    };
    auto sibling = make<Box>(10, 10, "sibling");
    group->addChild(sibling);
    listen(box, "box");
    listen(sibling, "sibling");
    listen(group, "group");
    listen(root, "root");

    auto a = make<Touch>(1);
    a->setTarget(box.get());
    auto b = make<Touch>(2);
    b->setTarget(sibling.get());
    auto list = make<TouchList>();
    list->items = {a, b};
    auto event = make<TouchEvent>(TouchEvent::TOUCH, list);
    // The same event goes through a's chain, then b's. box, group and root hear it with target
    // box. b's chain then adds only sibling, because group and root were already reached.
    a->dispatchEvent(event.get());
    b->dispatchEvent(event.get());
    EXPECT_EQ(seen, (std::vector<std::string>{"box@box", "group@box", "root@box", "sibling@sibling"}));
    EXPECT_EQ(event->target(), nullptr);  // restored

    seen.clear();
    // With the three flags false the event does not bubble, so only box, a's target, hears it.
    auto flat = make<TouchEvent>(TouchEvent::TOUCH, list, false, false, false);
    a->dispatchEvent(flat.get());
    EXPECT_EQ(seen, (std::vector<std::string>{"box@box"}));
}

TEST_F(TouchTree, AStopAlsoCutsTheLaterChains) {
    std::vector<std::string> seen;
    auto sibling = make<Box>(10, 10, "sibling");
    group->addChild(sibling);
    box->addEventListener(TouchEvent::TOUCH, lang::Function([&seen](TouchEvent* e) {
        seen.push_back("box");
        // Stopping propagation at box keeps the event from group in a's chain and also in b's
        // chain, which shares group.
        e->stopPropagation();
    }));
    sibling->addEventListener(TouchEvent::TOUCH, lang::Function([&seen]() { seen.push_back("sibling"); }));
    group->addEventListener(TouchEvent::TOUCH, lang::Function([&seen]() { seen.push_back("group"); }));

    auto a = make<Touch>(1);
    a->setTarget(box.get());
    auto b = make<Touch>(2);
    b->setTarget(sibling.get());
    auto list = make<TouchList>();
    list->items = {a, b};
    auto event = make<TouchEvent>(TouchEvent::TOUCH, list);
    a->dispatchEvent(event.get());
    b->dispatchEvent(event.get());
    // sibling still hears it as b's target, but group hears it in neither chain. root has no
    // listener in this test.
    EXPECT_EQ(seen, (std::vector<std::string>{"box", "sibling"}));
}

}  // namespace
