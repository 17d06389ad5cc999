/*
 * Drives a TouchProcessor over a 400 by 300 stage holding two boxes, left at x 0 and right at x
 * 200. Tests queue raw touch samples, advance time, and check what the boxes' touch listeners and
 * the recording game hooks saw. Queued samples become events only during advanceTime, while
 * cancelTouches and deactivation deliver their ends at once. Listeners record one Seen per touch,
 * and the hooks count presses, releases and cursor changes. SetUp installs the hooks and the
 * engine stage before making the processor, and TearDown disposes it.
 */
#include "engine/events/TouchProcessor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameHooks.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/events/Touch.h"
#include "engine/events/TouchEvent.h"
#include "engine/events/TouchMarker.h"
#include "engine/events/TouchPhase.h"
#include "host/desktop/NativeApplication.h"
#include "host/ui/Mouse.h"
#include "lang/Function.h"
#include "support/DisplayFixtures.h"
#include "support/HeadlessEngine.h"
#include "support/TouchInput.h"

namespace {

using engine::display::DisplayObject;
using engine::display::Sprite;
using engine::display::Stage;
using engine::events::Touch;
using engine::events::TouchEvent;
using engine::events::TouchPhase;
using engine::events::TouchProcessor;
using km2test::Box;
using lang::make;
using lang::Ref;

// Game-shell hooks that record their calls and count the touches down.
class RecordingHooks : public engine::core::GameHooks {
public:
    // Counts each press both in the running total and in the current count that numPressedTouches
    // reports.
    void onMouseDown() override {
        ++downs;
        ++pressed;
    }
    // Keeps the target each ended touch was reported against, null when it had none, and lowers
    // the pressed count.
    void onMouseUp(DisplayObject* target) override {
        ups.push_back(target);
        --pressed;
    }
    // Tests also set pressed directly to choose the pressed or unpressed cursor case.
    std::int32_t numPressedTouches() const override { return pressed; }
    // Counts each set, then passes the name to the base hooks, where the cursor test reads it back
    // through cursor().
    void setCursor(const lang::String& name) override {
        ++cursorSets;
        GameHooks::setCursor(name);
    }

    int downs = 0;
    int pressed = 0;
    int cursorSets = 0;
    std::vector<DisplayObject*> ups;
};

// One record per touch a node's listener saw: the node, the touch id, phase, tap count.
struct Seen {
    std::string node;
    int id;
    std::string phase;
    int taps;
    // The defaulted comparison lets vectors of Seen go into EXPECT_EQ, and operator<< below prints
    // them on failure.
    bool operator==(const Seen&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << "{" << s.node << " " << s.id << " " << s.phase << " " << s.taps << "}";
}

class TouchProcessing : public ::testing::Test {
protected:
    // The hooks and the engine stage are set before the processor is made. Both boxes are on the
    // stage and listened to before any sample is queued.
    void SetUp() override {
        engine::core::GameHooks::install(&hooks);
        Stage::setEngineStage(stage.get());
        processor = make<TouchProcessor>(stage.get());
        left->setX(0);
        right->setX(200);
        stage->addChild(left);
        stage->addChild(right);
        listen(left);
        listen(right);
    }
    // Disposing removes the processor's key listeners from the stage. A processor released without
    // dispose is checked in TouchProcessorLifetime.
    void TearDown() override { processor->dispose(); }

    // Records every touch of the event that concerns the node.
    void listen(const Ref<Box>& node) {
        // The raw pointer is captured instead of the Ref, so the listener stored on the node holds
        // no reference to that node.
        Box* box = node.get();
        node->addEventListener(TouchEvent::TOUCH, lang::Function([this, box](TouchEvent* e) {
            for (const Ref<Touch>& t : e->getTouches(box)) {
                seen.push_back(Seen{box->label(), t->id(), t->phase(), t->tapCount()});
            }
            // No test presses a modifier key, so every touch event must report shift and ctrl as
            // up.
            EXPECT_FALSE(e->shiftKey());
            EXPECT_FALSE(e->ctrlKey());
        }));
    }

    RecordingHooks hooks;
    Ref<Stage> stage = make<Stage>(400, 300);
    Ref<Box> left = make<Box>(100, 300, "left");
    Ref<Box> right = make<Box>(100, 300, "right");
    Ref<TouchProcessor> processor;
    std::vector<Seen> seen;
};

// Each tap gives two records for left, the first of them the began phase. Its tap count shows
// whether the previous tap was close enough in time and distance to continue the series.
TEST_F(TouchProcessing, TapCountsFollowTimeAndDistance) {
    struct Step {
        double delay;  // seconds before the tap's frame (exactly representable)
        double x, y;
        int taps;
    };
    // multitapTime 0.3, multitapDistance 25
    const Step defaults[] = {
        {0.25, 10, 10, 1}, {0.25, 20, 10, 2},   // 0.25 s and 10 points apart
        {0.375, 20, 10, 1},                     // too late
        {0.25, 35, 30, 2},                      // exactly 25 points apart (15, 20)
        {0.25, 60.5, 30, 1},                    // 25.5 points
    };
    for (const Step& s : defaults) {
        km2test::tap(*processor, 1, s.x, s.y);
        seen.clear();
        // seen is cleared after tap queues its samples but before advanceTime, so it holds only
        // this tap's events.
        processor->advanceTime(s.delay);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0], (Seen{"left", 1, "began", s.taps})) << s.x;
    }

    // With multitapTime 0.5, a delay of exactly 0.5 s continues the series and 0.625 s does not.
    // The first step's 1.0 s starts a fresh series.
    processor->setMultitapTime(0.5);
    const Step boundary[] = {{1.0, 10, 10, 1}, {0.5, 10, 10, 2}, {0.625, 10, 10, 1}};  // exactly 0.5 s counts
    for (const Step& s : boundary) {
        km2test::tap(*processor, 1, s.x, s.y);
        seen.clear();
        processor->advanceTime(s.delay);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].taps, s.taps) << s.delay;
    }
}

// All three samples are handled in one advanceTime. left gets every phase even though the end lies
// over right, because the touch keeps the target it began on.
TEST_F(TouchProcessing, ABeginAndEndInOneFrameArriveInTwoPasses) {
    processor->enqueue(3, TouchPhase::BEGAN, 50, 50);
    processor->enqueue(3, TouchPhase::MOVED, 60, 50);
    processor->enqueue(3, TouchPhase::ENDED, 250, 50);  // ends over `right`, still reported to `left`
    processor->advanceTime(0.125);
    EXPECT_EQ(seen, (std::vector<Seen>{{"left", 3, "began", 1}, {"left", 3, "moved", 1}, {"left", 3, "ended", 1}}));
    EXPECT_EQ(processor->numCurrentTouches(), 0);
    EXPECT_EQ(hooks.downs, 1);
    // One press and one release with left as target.
    EXPECT_EQ(hooks.ups, (std::vector<DisplayObject*>{left.get()}));

    seen.clear();
    processor->advanceTime(0.125);  // no samples, no events
    EXPECT_TRUE(seen.empty());
}

// Touch 1 has no sample in the second frame. It goes out as stationary only inside the event for
// touch 2's begin, so right sees both touches and left gets nothing.
TEST_F(TouchProcessing, ATouchWithoutASampleTurnsStationaryAndGetsNoEventOfItsOwn) {
    processor->enqueue(1, TouchPhase::BEGAN, 50, 50);
    processor->advanceTime(0.125);
    std::vector<std::string> phasesSeenByRight;
    right->addEventListener(TouchEvent::TOUCH, lang::Function([&phasesSeenByRight](TouchEvent* e) {
        for (const Ref<Touch>& t : e->touches()) phasesSeenByRight.push_back(t->phase());
    }));
    seen.clear();
    processor->enqueue(2, TouchPhase::BEGAN, 250, 50);
    processor->advanceTime(0.125);
    EXPECT_EQ(seen, (std::vector<Seen>{{"right", 2, "began", 1}}));  // `left` got nothing
    EXPECT_EQ(phasesSeenByRight, (std::vector<std::string>{"stationary", "began"}));
}

TEST_F(TouchProcessing, ATouchThatBeganWhileInputWasIgnoredStillEndsCleanly) {
    // The "began" never arrived (input was ignored); only the "ended" does.
    processor->enqueue(4, TouchPhase::ENDED, 50, 50);
    processor->advanceTime(0.125);
    // An end with no begin sends no event and counts no press, but onMouseUp is still called with
    // a null target.
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(hooks.downs, 0);
    EXPECT_EQ(hooks.ups, (std::vector<DisplayObject*>{nullptr}));
    EXPECT_EQ(processor->numCurrentTouches(), 0);

    // The "began" arrived while the stage took no touches: it has no target, and its end
    // reaches nobody even after touches are accepted again.
    stage->setTouchable(false);
    processor->enqueue(5, TouchPhase::BEGAN, 50, 50);
    processor->advanceTime(0.125);
    stage->setTouchable(true);
    processor->enqueue(5, TouchPhase::ENDED, 50, 50);
    processor->advanceTime(0.125);
    EXPECT_TRUE(seen.empty());
    // The begin made while the stage was untouchable still counted as a press.
    EXPECT_EQ(hooks.downs, 1);
    EXPECT_EQ(hooks.ups, (std::vector<DisplayObject*>{nullptr, nullptr}));
    EXPECT_EQ(processor->numCurrentTouches(), 0);
}

// Moving the hover from left to right sends left one more event, whose touch already targets
// right. The records show only right's hover, with id 0 and tap count 0.
TEST_F(TouchProcessing, HoverLeavingAnObjectTellsItWithTheNewTarget) {
    km2test::hover(*processor, 50, 50);
    processor->advanceTime(0.125);
    seen.clear();
    DisplayObject* targetSeenByLeft = nullptr;
    left->addEventListener(TouchEvent::TOUCH, lang::Function([&targetSeenByLeft](TouchEvent* e) {
        targetSeenByLeft = e->touches()[0]->target();
    }));
    km2test::hover(*processor, 250, 50);
    processor->advanceTime(0.125);
    EXPECT_EQ(targetSeenByLeft, right.get());
    EXPECT_EQ(seen, (std::vector<Seen>{{"right", 0, "hover", 0}}));  // `left` is no longer touched
}

// Leaving the stage puts the mouse touch one point past the nearest edge of the 400 by 300 stage
// and clears its target. At (0,0) the left and top edges are equally near and left wins, giving
// (-1,0).
TEST_F(TouchProcessing, TheMouseLeavingTheStageHoversOnePointBeyondTheNearestEdge) {
    struct Case {
        double x, y, exitX, exitY;
    };
    const Case cases[] = {
        {3, 100, -1, 100}, {398, 100, 401, 100}, {200, 2, 200, -1}, {200, 299, 200, 301},
        {0, 0, -1, 0},  // a tie goes to the left edge
    };
    for (const Case& c : cases) {
        km2test::hover(*processor, c.x, c.y);
        processor->advanceTime(0.125);
        processor->enqueueMouseLeftStage();
        processor->advanceTime(0.125);
        // Touch id 0 is the mouse, still current after it leaves the stage.
        Touch* mouse = processor->getCurrentTouch(0);
        ASSERT_NE(mouse, nullptr);
        EXPECT_EQ(mouse->globalX(), c.exitX) << c.x << "," << c.y;
        EXPECT_EQ(mouse->globalY(), c.exitY) << c.x << "," << c.y;
        EXPECT_EQ(mouse->target(), nullptr);
    }

    // The object the pointer left hears of it.
    km2test::hover(*processor, 50, 50);
    processor->advanceTime(0.125);
    int leftEvents = 0;
    left->addEventListener(TouchEvent::TOUCH, lang::Function([&leftEvents]() { ++leftEvents; }));
    processor->enqueueMouseLeftStage();
    processor->advanceTime(0.125);
    EXPECT_EQ(leftEvents, 1);

    // A pressed mouse does not leave.
    processor->enqueue(0, TouchPhase::BEGAN, 50, 50);
    processor->advanceTime(0.125);
    processor->enqueueMouseLeftStage();
    seen.clear();
    processor->advanceTime(0.125);
    // The leave is ignored while touch 0 is pressed, so no box gets an event.
    EXPECT_TRUE(seen.empty());
}

// Each case sets left's cursor and the pressed count, then hovers over left twice. "button"
// becomes "buttonDown" while a touch is pressed, null and the empty string give "auto", and
// "ignore" keeps the cursor as it was.
TEST_F(TouchProcessing, TheCursorFollowsTheHoveredObject) {
    struct Case {
        const char* cursor;  // of `left`; nullptr: none
        int pressed;
        const char* expected;
    };
    const Case cases[] = {
        {"button", 0, "button"}, {"button", 1, "buttonDown"}, {nullptr, 0, "auto"},
        {"walkLeft", 0, "walkLeft"}, {"ignore", 0, "walkLeft"},  // left as it was
        {"", 0, "auto"},
    };
    for (const Case& c : cases) {
        left->setCursor(c.cursor ? lang::String(c.cursor) : lang::String());
        hooks.pressed = c.pressed;
        km2test::hover(*processor, 50, 50);  // the first hover only finds the target
        km2test::hover(*processor, 51, 50);
        processor->advanceTime(0.125);
        EXPECT_EQ(host::ui::Mouse::cursor(), c.expected) << (c.cursor ? c.cursor : "null");
        EXPECT_EQ(hooks.cursor(), c.expected);
    }
    // The last case left the cursor at "auto", and hovering left again yields "auto" once more.
    const int sets = hooks.cursorSets;
    km2test::hover(*processor, 52, 50);
    processor->advanceTime(0.125);
    EXPECT_EQ(hooks.cursorSets, sets);  // same name: not set again
}

// With the hand cursor on, left shows "button" while touched and "auto" after the end. With it
// off, the cursor stays "auto" even during a touch.
TEST_F(TouchProcessing, AHandCursorNodeShowsTheButtonCursorWhileTouched) {
    left->setUseHandCursor(true);
    processor->enqueue(1, TouchPhase::BEGAN, 50, 50);
    processor->advanceTime(0.125);
    EXPECT_EQ(host::ui::Mouse::cursor(), "button");
    processor->enqueue(1, TouchPhase::ENDED, 50, 50);
    processor->advanceTime(0.125);
    EXPECT_EQ(host::ui::Mouse::cursor(), "auto");

    left->setUseHandCursor(false);
    processor->enqueue(1, TouchPhase::BEGAN, 50, 50);
    processor->advanceTime(0.125);
    EXPECT_EQ(host::ui::Mouse::cursor(), "auto");
}

// With nothing current, cancelTouches only drops the queued begin, so it never arrives.
TEST_F(TouchProcessing, CancellingEndsEveryTouchThatIsDown) {
    processor->cancelTouches();  // nothing current: only the queue goes
    processor->enqueue(1, TouchPhase::BEGAN, 50, 50);
    processor->cancelTouches();
    processor->advanceTime(0.125);
    EXPECT_TRUE(seen.empty());

    processor->enqueue(1, TouchPhase::BEGAN, 50, 50);
    processor->enqueue(2, TouchPhase::BEGAN, 250, 50);
    processor->advanceTime(0.125);
    std::vector<bool> cancelled;
    left->addEventListener(TouchEvent::TOUCH, lang::Function([&cancelled, this](TouchEvent* e) {
        cancelled.push_back(e->getTouch(left.get())->cancelled());
    }));
    seen.clear();
    processor->enqueue(1, TouchPhase::MOVED, 60, 50);  // dropped by the cancel
    // The cancel delivers ended at once, without advanceTime, for every touch that is down, marks
    // them cancelled, and calls onMouseUp for each with its target. The queued move is discarded.
    processor->cancelTouches();
    EXPECT_EQ(seen, (std::vector<Seen>{{"left", 1, "ended", 1}, {"right", 2, "ended", 1}}));
    EXPECT_EQ(cancelled, (std::vector<bool>{true}));
    EXPECT_EQ(hooks.ups, (std::vector<DisplayObject*>{left.get(), right.get()}));
    EXPECT_EQ(processor->numCurrentTouches(), 0);
    seen.clear();
    processor->advanceTime(0.125);
    EXPECT_TRUE(seen.empty());
}

// The listener cancels on the first event it gets, inside advanceTime. Both touches had begun (two
// presses), each ends once, the queued end of touch 1 is dropped, and later samples work normally.
TEST_F(TouchProcessing, CancellingFromInsideATouchListenerIsSafe) {
    TouchProcessor* p = processor.get();
    int cancels = 0;
    left->addEventListener(TouchEvent::TOUCH, lang::Function([p, &cancels]() {
        if (cancels++ == 0) p->cancelTouches();
    }));
    processor->enqueue(1, TouchPhase::BEGAN, 50, 50);
    processor->enqueue(2, TouchPhase::BEGAN, 250, 50);
    processor->enqueue(1, TouchPhase::ENDED, 50, 50);  // queued for a later pass: dropped
    processor->advanceTime(0.125);
    EXPECT_EQ(processor->numCurrentTouches(), 0);
    EXPECT_EQ(hooks.downs, 2);
    EXPECT_EQ(hooks.ups.size(), 2u);  // each touch ended once, by the cancel

    // The processor goes on normally afterwards.
    seen.clear();
    processor->enqueue(7, TouchPhase::BEGAN, 290, 150);  // away from the open tap series
    processor->advanceTime(0.125);
    EXPECT_EQ(seen, (std::vector<Seen>{{"right", 7, "began", 1}}));
}

// The stage is doomed's only owner, and the listener removes and disposes it on the first event.
// The touch still ends cleanly later: no listener runs, onMouseUp is called once, and no touch
// stays current.
TEST_F(TouchProcessing, ATargetDroppedByAListenerStaysValidForTheTouch) {
    Box* doomed = new Box(100, 100, "doomed");
    stage->addChild(Ref<DisplayObject>(doomed));
    doomed->setX(120);
    int events = 0;
    doomed->addEventListener(TouchEvent::TOUCH, lang::Function([doomed, &events]() {
        ++events;
        doomed->removeFromParent(true);  // its only owner lets go
    }));
    processor->enqueue(1, TouchPhase::BEGAN, 150, 50);
    processor->advanceTime(0.125);
    processor->enqueue(1, TouchPhase::ENDED, 150, 50);
    processor->advanceTime(0.125);
    EXPECT_EQ(events, 1);  // disposed: its listeners are gone, but nothing dangles
    EXPECT_EQ(hooks.ups.size(), 1u);
    EXPECT_EQ(processor->numCurrentTouches(), 0);
}

TEST_F(TouchProcessing, DeactivationCancelsTouches) {
    processor->enqueue(1, TouchPhase::BEGAN, 50, 50);
    processor->advanceTime(0.125);
    seen.clear();
    // Deactivating the application ends the touch at once, reporting ended to left with no
    // advanceTime.
    host::desktop::NativeApplication::nativeApplication()->setActive(false);
    EXPECT_EQ(seen, (std::vector<Seen>{{"left", 1, "ended", 1}}));
    EXPECT_EQ(processor->numCurrentTouches(), 0);
}

// Making the processor adds key listeners to the stage and leaves it dispatching. setRoot makes
// hit tests use right's space, so x 50 lands on right, and dispose removes both key listeners.
TEST_F(TouchProcessing, KeysRootAndDisposal) {
    EXPECT_TRUE(stage->hasEventListener("keyDown"));
    EXPECT_TRUE(stage->dispatching());  // so the stage broadcasts enter-frame events

    EXPECT_EQ(processor->root(), stage.get());
    processor->setRoot(right.get());
    processor->enqueue(1, TouchPhase::BEGAN, 50, 50);  // hit-tested in `right`'s space
    processor->advanceTime(0.125);
    EXPECT_EQ(seen, (std::vector<Seen>{{"right", 1, "began", 1}}));

    processor->dispose();
    EXPECT_FALSE(stage->hasEventListener("keyDown"));
    EXPECT_FALSE(stage->hasEventListener("keyUp"));
}

TEST(TouchProcessorMarker, SimulatedMultitouchPutsAnInvisibleMarkerOnTopUntilSwitchedOff) {
    km2test::HeadlessEngine gpu;  // the marker draws its picture into a texture
    auto stage = make<Stage>(100, 100);
    stage->addChild(make<Sprite>());
    auto processor = make<TouchProcessor>(stage.get());
    // Turning the simulation on puts the marker above the stage's Sprite as a second child;
    // turning it off brings the stage back to one child.
    processor->setSimulateMultitouch(true);
    EXPECT_TRUE(processor->simulateMultitouch());
    ASSERT_EQ(stage->numChildren(), 2);
    DisplayObject* marker = stage->getChildAt(1);
    EXPECT_NE(dynamic_cast<engine::events::TouchMarker*>(marker), nullptr);
    EXPECT_FALSE(marker->visible());
    processor->setSimulateMultitouch(false);
    EXPECT_FALSE(processor->simulateMultitouch());
    EXPECT_EQ(stage->numChildren(), 1);
    processor->dispose();
}

// Dropping the last Ref without dispose still removes the key listener. Activation changes
// afterwards must not reach the freed processor.
TEST(TouchProcessorLifetime, AProcessorDroppedWithoutDisposeLeavesNoListenerBehind) {
    auto stage = make<Stage>(100, 100);
    {
        auto processor = make<TouchProcessor>(stage.get());
        EXPECT_TRUE(stage->hasEventListener("keyUp"));
    }
    EXPECT_FALSE(stage->hasEventListener("keyUp"));
    host::desktop::NativeApplication::nativeApplication()->setActive(false);  // no call into freed memory
    host::desktop::NativeApplication::nativeApplication()->setActive(true);
}

}  // namespace
