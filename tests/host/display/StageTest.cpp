// The native stage and display list: input sent by the back end, resize, the broadcast of
// frame events, and the container's child list with its events and errors.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/display/DisplayObjectContainer.h"
#include "host/display/Stage.h"
#include "host/events/ErrorEvent.h"
#include "host/events/Event.h"
#include "host/events/IOErrorEvent.h"
#include "host/events/KeyboardEvent.h"
#include "host/events/MouseEvent.h"
#include "host/events/StatusEvent.h"
#include "host/events/TouchEvent.h"
#include "host/headless/HeadlessRuntime.h"
#include "lang/Error.h"
#include "lang/Function.h"
#include "lang/Number.h"
#include "support/TraceCapture.h"

namespace {

using host::display::DisplayObject;
using host::display::DisplayObjectContainer;
using host::display::Stage;
using host::events::Event;
using lang::Function;
using lang::make;
using lang::Ref;

// The constructor makes rt the current runtime before any test body runs; stage refers to rt's own
// stage, and log collects the names written by note.
class StageTest : public ::testing::Test {
protected:
    StageTest() { host::Runtime::setCurrent(&rt); }

    // Returns a listener that appends name to log, for checking which listeners ran and in what
    // order.
    Function note(std::string name) {
        return Function([this, name] { log.push_back(name); });
    }

    km2test::TraceCapture traced;
    host::headless::HeadlessRuntime rt;
    Stage& stage = rt.stage();
    std::vector<std::string> log;
};

TEST_F(StageTest, MouseEventsMoveThePointerAndCarryTheirState) {
    std::string seen;
    stage.addEventListener(host::events::MouseEvent::MOUSE_DOWN, Function([&](host::events::MouseEvent* e) {
                               // The pointer has moved before listeners run.
                               seen = lang::str(e->stageX()) + "," + lang::str(e->stageY()) + " " +
                                      lang::str(stage.mouseX()) + " " + lang::str(e->buttonDown()) + " " +
                                      lang::str(e->shiftKey()) + " " + lang::str(e->bubbles());
                               EXPECT_EQ(e->target(), &stage);
                           }));
    // The listener shows that buttonDown, shiftKey and bubbles are all true, and that mouseX is
    // already 10.5 while listeners run.
    stage.sendMouseEvent("mouseDown", 10.5, 20, true, 0, false, false, true);
    EXPECT_EQ(seen, "10.5,20 10.5 true true true");
    EXPECT_EQ(stage.mouseY(), 20);
    stage.addEventListener(Event::MOUSE_LEAVE, note("left"));
    // Leaving the stage sends MOUSE_LEAVE to the stage's listeners.
    stage.sendMouseLeave();
    EXPECT_EQ(log, (std::vector<std::string>{"left"}));
}

TEST_F(StageTest, TouchEventsCarryTheContact) {
    Ref<host::events::TouchEvent> kept;
    stage.addEventListener(host::events::TouchEvent::TOUCH_MOVE,
                           Function([&](const Ref<host::events::TouchEvent>& e) { kept = e; }));
    // As the checks show, the arguments become point ID 3, not primary, stage position (100, 200),
    // pressure 0.5 and a contact size of 12 x 14.
    stage.sendTouchEvent("touchMove", 3, false, 100, 200, 0.5, 12, 14);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->touchPointID(), 3);
    EXPECT_FALSE(kept->isPrimaryTouchPoint());
    EXPECT_EQ(kept->stageX(), 100);
    EXPECT_EQ(kept->stageY(), 200);
    EXPECT_EQ(kept->pressure(), 0.5);
    EXPECT_EQ(kept->sizeX(), 12);
    EXPECT_EQ(kept->sizeY(), 14);
}

TEST_F(StageTest, AKeyListenerCanPreventTheDefaultAction) {
    stage.addEventListener(host::events::KeyboardEvent::KEY_DOWN, Function([&](host::events::KeyboardEvent* e) {
                               log.push_back(lang::str(e->keyCode()) + "/" + lang::str(e->charCode()) + "/" +
                                             lang::str(e->ctrlKey()));
                               // Only keyCode 27 is cancelled.
                               if (e->keyCode() == 27) e->preventDefault();
                           }));
    // sendKeyEvent returns false when a listener prevented the default action, and true otherwise.
    EXPECT_FALSE(stage.sendKeyEvent("keyDown", 27, 27));
    // The log reads "65/97/true", so the second argument is the charCode, the third is the
    // keyCode, and the fifth turns on ctrlKey.
    EXPECT_TRUE(stage.sendKeyEvent("keyDown", 97, 65, 0, true));
    EXPECT_TRUE(stage.sendKeyEvent("keyUp", 97, 65));  // nobody listens
    EXPECT_EQ(log, (std::vector<std::string>{"27/27/false", "65/97/true"}));
}

TEST_F(StageTest, ResizeIsSentOnlyWhenTheSizeChanges) {
    stage.addEventListener(Event::RESIZE, Function([&](Event* e) {
                               // The target is the stage itself, whose size is read after the
                               // change.
                               auto* s = dynamic_cast<Stage*>(e->target());
                               log.push_back(std::to_string(s->stageWidth()) + "x" + std::to_string(s->stageHeight()));
                           }));
    // Setting the current size again sends no event.
    stage.setStageSize(stage.stageWidth(), stage.stageHeight());
    stage.setStageSize(800, 600);
    // Repeating 800x600 sends nothing.
    stage.setStageSize(800, 600);
    // A minimised window reports no area: the stage keeps its last size and sends nothing.
    for (auto [w, h] : {std::pair{-5, 600}, {0, 600}, {800, 0}, {0, 0}}) stage.setStageSize(w, h);
    EXPECT_EQ(stage.stageWidth(), 800);
    EXPECT_EQ(stage.stageHeight(), 600);
    // 1x1 is the smallest size accepted, and it does send an event.
    stage.setStageSize(1, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"800x600", "1x1"}));
}

TEST_F(StageTest, TheFullScreenSizeIsTheDisplaysOrElseTheStagesOwn) {
    stage.setStageSize(800, 600);
    EXPECT_EQ(stage.fullScreenWidth(), 800);
    EXPECT_EQ(stage.fullScreenHeight(), 600);
    // A known display size replaces the stage size as the full-screen size, and it stays when the
    // stage later resizes.
    stage.setFullScreenSize(1920, 1080);
    stage.setStageSize(640, 480);
    EXPECT_EQ(stage.fullScreenWidth(), 1920);
    EXPECT_EQ(stage.fullScreenHeight(), 1080);
    // No display known (any side below 1): the stage stands in again, as it is now.
    stage.setFullScreenSize(1920, 0);
    EXPECT_EQ(stage.fullScreenWidth(), 640);
    EXPECT_EQ(stage.fullScreenHeight(), 480);
}

TEST_F(StageTest, PropertiesKeepTheirValues) {
    // The frame rate is clamped to the range 0.01 to 1000, and NaN leaves the previous value, here
    // 1000.
    stage.setFrameRate(0);
    EXPECT_EQ(stage.frameRate(), 0.01);
    stage.setFrameRate(5000);
    EXPECT_EQ(stage.frameRate(), 1000);
    stage.setFrameRate(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(stage.frameRate(), 1000);
    // The alpha byte is dropped: 0xFF123456 reads back as 0x123456.
    stage.setColor(0xFF123456);
    EXPECT_EQ(stage.color(), 0x123456u);
    stage.setContentsScaleFactor(2);
    EXPECT_EQ(stage.contentsScaleFactor(), 2);
    // The stage is its own stage.
    EXPECT_EQ(stage.stage(), &stage);
}

TEST_F(StageTest, EnterFrameReachesListeningObjectsInTheOrderTheyStartedListening) {
    auto a = make<DisplayObjectContainer>();
    auto b = make<DisplayObjectContainer>();
    // b is never added to the stage yet still receives frames, and it comes first because it
    // started listening before the stage and a.
    b->addEventListener(Event::ENTER_FRAME, note("b"));
    stage.addEventListener(Event::ENTER_FRAME, note("stage"));
    a->addEventListener(Event::ENTER_FRAME, note("a"));
    stage.addChild(a);
    rt.runFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "stage", "a"}));

    // Stopping propagation on one object does not keep the frame from the others; a recipient
    // that loses its last reference during the broadcast is still safe.
    log.clear();
    // At priority 1 this runs ahead of b's priority-0 note listener; stopping immediate
    // propagation skips that listener, and b = nullptr drops the test's last reference to b while
    // it is receiving the event.
    b->addEventListener(Event::ENTER_FRAME, Function([&](Event* e) {
                            e->stopImmediatePropagation();
                            b = nullptr;
                        }),
                        false, 1);
    rt.runFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"stage", "a"}));
    log.clear();
    rt.runFrame();  // b is gone
    EXPECT_EQ(log, (std::vector<std::string>{"stage", "a"}));
}

TEST_F(StageTest, AddingAndRemovingAnnounceTheChangeToTheSubtree) {
    auto box = make<DisplayObjectContainer>();
    auto leaf = make<DisplayObjectContainer>();
    box->addChild(leaf);
    // Each container logs every event of the four types that reaches it, and box also marks events
    // that reached it by bubbling.
    for (auto* type : {Event::ADDED, Event::ADDED_TO_STAGE, Event::REMOVED, Event::REMOVED_FROM_STAGE}) {
        std::string t = type;
        box->addEventListener(type, Function([this, t](Event* e) {
                                  log.push_back("box " + t + (e->eventPhase() == Event::BUBBLING_PHASE ? " (bubbled)" : ""));
                              }));
        leaf->addEventListener(type, Function([this, t] { log.push_back("leaf " + t); }));
    }
    // Adding box sends ADDED to box only, then ADDED_TO_STAGE to box and to leaf, which joins the
    // stage along with it.
    stage.addChild(box);
    EXPECT_EQ(box->stage(), &stage);
    EXPECT_EQ(leaf->stage(), &stage);
    EXPECT_EQ(log, (std::vector<std::string>{"box added", "box addedToStage", "leaf addedToStage"}));
    log.clear();

    auto other = make<DisplayObjectContainer>();
    // leaf is first removed from box (REMOVED bubbles from leaf to box, then REMOVED_FROM_STAGE
    // goes to leaf alone) and then added to other; other is off the stage, so no ADDED_TO_STAGE
    // follows.
    other->addChild(leaf);  // moves it off the stage
    EXPECT_EQ(log, (std::vector<std::string>{"leaf removed", "box removed (bubbled)", "leaf removedFromStage",
                                             "leaf added"}));
    EXPECT_EQ(box->numChildren(), 0);
    EXPECT_EQ(leaf->parent(), other.get());
    EXPECT_EQ(leaf->stage(), nullptr);
    log.clear();
    // box no longer has leaf, so only box hears these events.
    stage.removeChild(box);
    EXPECT_EQ(log, (std::vector<std::string>{"box removed", "box removedFromStage"}));
    EXPECT_EQ(box->parent(), nullptr);
}

TEST_F(StageTest, ChildListOrderAndErrors) {
    auto a = make<DisplayObjectContainer>();
    auto b = make<DisplayObjectContainer>();
    auto c = make<DisplayObjectContainer>();
    stage.addChild(a);
    stage.addChild(b);
    // The list is now c, a, b.
    stage.addChildAt(c, 0);
    EXPECT_EQ(stage.getChildAt(0), c);
    EXPECT_EQ(stage.getChildIndex(b), 2);
    stage.addChild(c);  // already a child: moves to the top
    EXPECT_EQ(stage.getChildIndex(c), 2);
    EXPECT_EQ(stage.numChildren(), 3);
    EXPECT_TRUE(stage.contains(c.get()));
    // contains also counts the container itself.
    EXPECT_TRUE(stage.contains(&stage));

    a->addChild(make<DisplayObjectContainer>());
    EXPECT_THROW(a->addChild(a), lang::ArgumentError);
    EXPECT_THROW(a->getChildAt(0).get()->parent()->addChild(a), lang::ArgumentError);  // into its own child
    EXPECT_THROW(stage.addChild(nullptr), lang::TypeError);
    // Valid indices for addChildAt run from 0 to numChildren (3), so 4 is out of range.
    EXPECT_THROW(stage.addChildAt(make<DisplayObjectContainer>(), 4), lang::RangeError);
    EXPECT_THROW(stage.getChildAt(-1), lang::RangeError);
    // removeChildAt accepts only indices from 0 to numChildren - 1.
    EXPECT_THROW(stage.removeChildAt(3), lang::RangeError);
    try {
        stage.removeChild(make<DisplayObjectContainer>());
        FAIL() << "removing a stranger";
    } catch (const lang::ArgumentError& e) {
        EXPECT_EQ(e.errorID(), 2025);
    }
    // None of the failed calls changed the list.
    EXPECT_EQ(stage.numChildren(), 3);
    // After c moved to the top, the order is a, b, c, so index 0 is a.
    EXPECT_EQ(stage.removeChildAt(0), a);
    EXPECT_EQ(a->parent(), nullptr);
}

TEST(EventText, ToStringNamesTheClassAndItsValues) {
    // toString gives type, bubbles, cancelable and eventPhase, then the subclass's own fields.
    EXPECT_EQ(Event("enterFrame").toString(), "[Event type=\"enterFrame\" bubbles=false cancelable=false eventPhase=0]");
    EXPECT_EQ(host::events::StatusEvent("status", false, false, "Done", "OK").toString(),
              "[StatusEvent type=\"status\" bubbles=false cancelable=false eventPhase=0 code=\"Done\" level=\"OK\"]");
    EXPECT_EQ(host::events::IOErrorEvent("ioError", false, false, "missing", 2032).toString(),
              "[IOErrorEvent type=\"ioError\" bubbles=false cancelable=false eventPhase=0 text=\"missing\" "
              "errorID=2032]");
    host::events::ErrorEvent err("error", false, false, "no context", 3702);
    // clone keeps the dynamic type along with the text and the ID.
    auto copy = err.clone();
    auto* e = dynamic_cast<host::events::ErrorEvent*>(copy.get());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->errorID(), 3702);
    EXPECT_EQ(e->text(), "no context");
}

TEST(EventPosition, StageCoordinatesFollowTheTargetsParents) {
    auto stage = make<Stage>();
    auto box = make<DisplayObjectContainer>();
    box->setX(100);
    box->setY(50);
    // Only the horizontal scale is 2, so the local point (5, 6) maps to (100 + 2 * 5, 50 + 6) =
    // (110, 56).
    box->setScaleX(2);
    stage->addChild(box);
    host::events::MouseEvent* seen = nullptr;
    double sx = 0, sy = 0;
    box->addEventListener("mouseUp", Function([&](host::events::MouseEvent* e) {
                              seen = e;
                              sx = e->stageX();
                              sy = e->stageY();
                          }));
    auto e = make<host::events::MouseEvent>("mouseUp", true, false, 5, 6);
    EXPECT_EQ(e->stageX(), 5);  // not dispatched yet: the local position
    box->dispatchEvent(e);
    // The listener receives the very object that was dispatched, not a copy.
    EXPECT_EQ(seen, e.get());
    EXPECT_EQ(sx, 110);
    EXPECT_EQ(sy, 56);
}

}  // namespace
