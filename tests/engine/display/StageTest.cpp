/*
 * Tests of Stage. Every setter that would change the stage's size, scale, skew or rotation throws
 * IllegalOperationError with a fixed message and leaves the stage unchanged, while x stays
 * settable. Hit tests are bounded by the stage rectangle, and the stage itself answers when no
 * child is hit. The EnterFrame tests follow the stage's list of nodes that hold enterFrame
 * listeners. Entries are added and removed as listeners come and go, and by addedToStage and
 * removedFromStage, dispose and removeEventListeners. Frames are delivered by advanceTime only
 * once the stage has a listener of its own.
 */
#include "engine/display/Stage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/display/Sprite.h"
#include "engine/events/EnterFrameEvent.h"
#include "engine/events/Event.h"
#include "lang/Error.h"
#include "lang/Function.h"
#include "support/DisplayFixtures.h"

namespace {

using engine::display::DisplayObject;
using engine::display::Sprite;
using engine::display::Stage;
using engine::events::EnterFrameEvent;
using engine::events::Event;
using host::geom::Point;
using km2test::Box;
using lang::make;
using lang::Ref;

TEST(StageSetters, TransformAndSizeSettersThrowAndChangeNothing) {
    auto stage = make<Stage>(400, 300, 0x336699);
    struct Case {
        std::function<void(Stage&)> set;
        const char* message;
    };
    // Each entry pairs a forbidden setter with the exact message its error must carry.
    const Case cases[] = {
        {[](Stage& s) { s.setWidth(10); }, "Cannot set width of stage"},
        {[](Stage& s) { s.setHeight(10); }, "Cannot set height of stage"},
        {[](Stage& s) { s.setScaleX(2); }, "Cannot scale stage"},
        {[](Stage& s) { s.setScaleY(2); }, "Cannot scale stage"},
        {[](Stage& s) { s.setSkewX(1); }, "Cannot skew stage"},
        {[](Stage& s) { s.setSkewY(1); }, "Cannot skew stage"},
        {[](Stage& s) { s.setRotation(1); }, "Cannot rotate stage"},
    };
    for (const Case& c : cases) {
        try {
            c.set(*stage);
            // Reached only when the setter returned without throwing.
            ADD_FAILURE() << c.message;
        } catch (const lang::IllegalOperationError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    // The failed setters must have left the transform at its defaults.
    EXPECT_EQ(stage->scaleX(), 1);
    EXPECT_EQ(stage->scaleY(), 1);
    EXPECT_EQ(stage->rotation(), 0);
    EXPECT_EQ(stage->skewX(), 0);

    // Through the property table too.
    EXPECT_THROW(stage->propertyTable()->require("scaleX").set(stage.get(), 2), lang::IllegalOperationError);

    // Position is not forbidden, and the stage size and colour from the constructor stay as given.
    stage->setX(5);
    EXPECT_EQ(stage->x(), 5);
    EXPECT_EQ(stage->stageWidth(), 400);
    EXPECT_EQ(stage->stageHeight(), 300);
    EXPECT_EQ(stage->color(), 0x336699u);
}

TEST(StageHitTest, BoundedByTheStageAreaWithTheStageAsFallback) {
    auto stage = make<Stage>(400, 300);
    auto box = make<Box>(10, 10);
    stage->addChild(box);
    EXPECT_EQ(stage->hitTest(Point(5, 5)), box.get());
    // (400,300) lies on the far corner, outside the 10 x 10 box, so the stage answers as the
    // fallback. The edge counts as inside.
    EXPECT_EQ(stage->hitTest(Point(400, 300)), stage.get());  // edges belong to the stage
    EXPECT_EQ(stage->hitTest(Point(0, 0)), box.get());
    // Half a unit outside the stage rectangle on either axis gives no hit at all.
    EXPECT_EQ(stage->hitTest(Point(-0.5, 0)), nullptr);
    EXPECT_EQ(stage->hitTest(Point(0, 300.5)), nullptr);

    stage->setTouchable(false);
    // The second argument decides whether touchable counts. With true, the untouchable stage
    // yields nothing; with false, the box is still found.
    EXPECT_EQ(stage->hitTest(Point(5, 5), true), nullptr);
    EXPECT_EQ(stage->hitTest(Point(5, 5), false), box.get());
}

class EnterFrame : public ::testing::Test {
protected:
    // Registration goes through the engine stage set here; test 371 shows that without one, adding
    // an enterFrame listener throws TypeError.
    void SetUp() override { Stage::setEngineStage(stage.get()); }

    // A listener that counts into `counts[name]`-like slots.
    lang::Function counter(int& count) {
        // The listener holds `count` by reference, so the counter must outlive every dispatch.
        return lang::Function([&count]() { ++count; });
    }
    // Gives the stage a listener of its own, which the first test shows is needed before any
    // enterFrame reaches a child.
    void armStage() { stage->addEventListener("keyDown", lang::Function([]() {})); }

    Ref<Stage> stage = make<Stage>(400, 300);
};

TEST_F(EnterFrame, NothingIsDeliveredUntilTheStageItselfHasAListener) {
    auto box = make<Box>();
    stage->addChild(box);
    int frames = 0;
    box->addEventListener("enterFrame", counter(frames));
    // The box is registered as soon as its listener is added on the stage, even though nothing is
    // delivered yet.
    EXPECT_EQ(stage->numEnterFrameListeners(), 1u);
    stage->advanceTime(0.5);
    EXPECT_EQ(frames, 0);
    armStage();
    stage->advanceTime(0.5);
    EXPECT_EQ(frames, 1);
}

TEST_F(EnterFrame, TheEventCarriesThePassedTime) {
    armStage();
    auto box = make<Box>();
    stage->addChild(box);
    double seen = 0;
    std::string type;
    // A two-parameter listener gets the event and its data. Both carry the passed time, so 0.25 +
    // 0.25 gives 0.5.
    box->addEventListener("enterFrame", lang::Function([&](EnterFrameEvent* e, double data) {
        seen = e->passedTime() + data;
        type = e->type();
    }));
    stage->advanceTime(0.25);
    EXPECT_EQ(seen, 0.5);
    EXPECT_EQ(type, "enterFrame");
}

TEST_F(EnterFrame, ANodeTakenOffTheStageKeepsItsRegistrationUntilItsLastListenerGoes) {
    armStage();
    int frames = 0;
    const lang::Function first = counter(frames);
    const lang::Function second = counter(frames);
    Box* box = new Box();
    // The raw pointer is wrapped in a Ref so that the box can later be owned by the stage's list
    // alone.
    stage->addChild(Ref<DisplayObject>(box));
    box->addEventListener("enterFrame", first);
    // A node is listed once, however many enterFrame listeners it has.
    box->addEventListener("enterFrame", second);  // not registered again
    EXPECT_EQ(stage->numEnterFrameListeners(), 1u);

    // Off the display list, the box is still listed and still called: its two listeners make
    // frames 2.
    stage->removeChildAt(0);  // the stage's list is now the only owner
    stage->advanceTime(0.1);
    EXPECT_EQ(frames, 2);

    box->removeEventListener("enterFrame", first);
    EXPECT_EQ(stage->numEnterFrameListeners(), 1u);
    // Removing the last listener unregisters the node, and with that its last owner lets go.
    box->removeEventListener("enterFrame", second);  // unregisters, and the node goes
    EXPECT_EQ(stage->numEnterFrameListeners(), 0u);
    stage->advanceTime(0.1);
    EXPECT_EQ(frames, 2);
}

TEST_F(EnterFrame, RegisteringTwiceDeliversTwiceAndOneRemovalTakesOneEntry) {
    armStage();
    auto box = make<Box>();
    int frames = 0;
    // Off the stage, adding a listener registers nothing.
    box->addEventListener("enterFrame", counter(frames));  // off the stage: not registered
    EXPECT_EQ(stage->numEnterFrameListeners(), 0u);
    stage->addChild(box);
    stage->advanceTime(0.1);
    EXPECT_EQ(frames, 0);  // adding to the stage later does not register

    // Explicit registration may list the same node twice, and each entry delivers once per frame,
    // so frames goes to 2.
    stage->addEnterFrameListener(box.get());
    stage->addEnterFrameListener(box.get());
    stage->advanceTime(0.1);
    EXPECT_EQ(frames, 2);
    // One removal takes one of the two entries, so the next frame adds only 1.
    stage->removeEnterFrameListener(box.get());
    stage->advanceTime(0.1);
    EXPECT_EQ(frames, 3);
    // Removing a node that was never listed leaves the list as it was.
    stage->removeEnterFrameListener(make<Box>().get());  // not listed: nothing changes
    EXPECT_EQ(stage->numEnterFrameListeners(), 1u);
}

TEST_F(EnterFrame, ExplicitStageEventsDriveTheHooks) {
    armStage();
    auto box = make<Box>();
    int frames = 0;
    box->addEventListener("enterFrame", counter(frames));
    // Dispatching addedToStage by hand registers the box even though it has no parent.
    box->dispatchEventWith("addedToStage");
    EXPECT_EQ(stage->numEnterFrameListeners(), 1u);
    // removedFromStage is ignored while the box is not on a stage, so its entry stays.
    box->dispatchEventWith("removedFromStage");  // dropped: the box is not on a stage
    EXPECT_EQ(stage->numEnterFrameListeners(), 1u);
    stage->addChild(box);
    box->dispatchEventWith("removedFromStage");
    EXPECT_EQ(stage->numEnterFrameListeners(), 0u);
}

TEST_F(EnterFrame, DisposeAndRemoveEventListenersUnregister) {
    armStage();
    auto a = make<Box>();
    auto b = make<Box>();
    stage->addChild(a);
    stage->addChild(b);
    int frames = 0;
    a->addEventListener("enterFrame", counter(frames));
    b->addEventListener("enterFrame", counter(frames));
    EXPECT_EQ(stage->numEnterFrameListeners(), 2u);
    // dispose takes the node off the list.
    a->dispose();
    EXPECT_EQ(stage->numEnterFrameListeners(), 1u);
    // Removing all enterFrame listeners unregisters the node and also leaves it no addedToStage
    // listener.
    b->removeEventListeners("enterFrame");
    EXPECT_EQ(stage->numEnterFrameListeners(), 0u);
    EXPECT_FALSE(b->hasEventListener("addedToStage"));
}

TEST_F(EnterFrame, RegistrationsDuringAFrameCountFromTheNextFrame) {
    armStage();
    auto a = make<Box>();
    auto b = make<Box>();
    stage->addChild(a);
    stage->addChild(b);
    int framesB = 0;
    const lang::Function listenB = counter(framesB);
    Box* bp = b.get();
    // During the first frame, a's listener gives b its enterFrame listener. b is registered then,
    // but is first called on the next frame.
    a->addEventListener("enterFrame", lang::Function([bp, listenB]() { bp->addEventListener("enterFrame", listenB); }));
    stage->advanceTime(0.1);
    EXPECT_EQ(framesB, 0);
    stage->advanceTime(0.1);
    EXPECT_EQ(framesB, 1);
}

TEST_F(EnterFrame, ANodeThatRemovesItsOwnLastListenerWhileOnlyTheListOwnsItSurvivesTheCall) {
    armStage();
    Box* box = new Box();
    stage->addChild(Ref<DisplayObject>(box));
    int frames = 0;
    // The function lives in a shared_ptr, and the lambda captures only a weak_ptr to it, so the
    // function does not own itself.
    auto token = std::make_shared<lang::Function>();
    *token = lang::Function([box, token_weak = std::weak_ptr<lang::Function>(token), &frames]() {
        ++frames;
        box->removeEventListener("enterFrame", *token_weak.lock());
        // The box's only owner is the stage's list, and the listener has just unregistered it.
        // Touching the box here checks that it survives until the call returns.
        box->setX(1);  // still alive here
    });
    box->addEventListener("enterFrame", *token);
    stage->removeChildAt(0);
    stage->advanceTime(0.1);
    stage->advanceTime(0.1);
    // One frame ran the listener; the second found the box already unregistered.
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(stage->numEnterFrameListeners(), 0u);
}

TEST_F(EnterFrame, TheStageMayListenToItself) {
    int frames = 0;
    // The stage's enterFrame listener is also its own listener, so no armStage call is needed.
    stage->addEventListener("enterFrame", counter(frames));
    stage->advanceTime(0.1);
    EXPECT_EQ(frames, 1);
    // The stage's own entry does not keep it alive (checked by the leak checker at exit).
}

TEST_F(EnterFrame, WithoutAnEngineStageTheRegistrationIsANullReference) {
    Stage::setEngineStage(nullptr);
    auto box = make<Box>();
    stage->addChild(box);
    // With no engine stage, registering a box that is on a stage throws TypeError.
    EXPECT_THROW(box->addEventListener("enterFrame", lang::Function([]() {})), lang::TypeError);
}

}  // namespace
