// Native event dispatch: listener identity, priorities, the snapshot taken at dispatch,
// re-entrancy, propagation along the native display list, and the host's error boundary.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "host/display/DisplayObjectContainer.h"
#include "host/display/Stage.h"
#include "host/events/Event.h"
#include "host/events/EventDispatcher.h"
#include "host/events/MouseEvent.h"
#include "host/headless/HeadlessRuntime.h"
#include "lang/Error.h"
#include "lang/Function.h"
#include "support/TraceCapture.h"

namespace {

using host::display::DisplayObjectContainer;
using host::events::Event;
using host::events::EventDispatcher;
using lang::Function;
using lang::make;
using lang::Ref;

// Each test gets a fresh dispatcher and an empty log, and checks call order by comparing the log
// with an expected list of names.
class EventDispatcherTest : public ::testing::Test {
protected:
    // Each call builds a new Function, so two notes with the same name are two different
    // listeners: re-adding one adds a second entry, and removing one does not find the other.
    Function note(std::string name) {
        return Function([this, name] { log.push_back(name); });
    }

    // Tests reach the dispatcher through this Ref, and one test clears it from inside a listener.
    Ref<EventDispatcher> d = make<EventDispatcher>();
    std::vector<std::string> log;
};

// A listener object whose bound method is its identity.
struct Counter {
    // Counts deliveries, so a duplicate registration shows up as an extra call.
    int calls = 0;
    void onEvent(Event*) { ++calls; }
};

// A method bound with Function::bind is identified by its object and method, so each fresh bind of
// Counter::onEvent counts as the same listener, while a lambda wrapped in a Function is identified
// by that Function value.
TEST_F(EventDispatcherTest, TheSameListenerTwiceIsOneRegistration) {
    Counter counter;
    d->addEventListener("x", Function::bind(&counter, &Counter::onEvent));
    d->addEventListener("x", Function::bind(&counter, &Counter::onEvent), false, 10);  // priority ignored
    // The same listener on another type is a separate registration, which is why dispatching "y"
    // raises calls to 2.
    d->addEventListener("y", Function::bind(&counter, &Counter::onEvent));
    Function lambda = note("lambda");
    d->addEventListener("x", lambda);
    d->addEventListener("x", lambda);
    d->dispatchEvent(make<Event>("x"));
    // A count of 1 and one log entry show that each second add of an identical listener was
    // dropped.
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(log.size(), 1u);
    d->dispatchEvent(make<Event>("y"));
    EXPECT_EQ(counter.calls, 2);

    // A fresh bind of the same method removes it; a fresh lambda of the same code does not.
    d->removeEventListener("x", Function::bind(&counter, &Counter::onEvent));
    // This new note is a different Function from `lambda`, so nothing is removed and the next
    // dispatch still logs, which brings log to 2 entries.
    d->removeEventListener("x", note("lambda"));
    d->dispatchEvent(make<Event>("x"));
    // The bound method is gone from "x": calls stays at 2.
    EXPECT_EQ(counter.calls, 2);
    EXPECT_EQ(log.size(), 2u);
    d->removeEventListener("x", lambda);
    // Removing the stored lambda empties "x" and leaves the listener on "y" untouched.
    EXPECT_FALSE(d->hasEventListener("x"));
    EXPECT_TRUE(d->hasEventListener("y"));
    // An empty Function is refused with TypeError.
    EXPECT_THROW(d->addEventListener("x", Function()), lang::TypeError);
}

// Order f100, b5, d5, a0, c0, e-1: higher priority runs first, equal priorities run in the order
// they were added, and the default priority 0 falls between 5 and -1.
TEST_F(EventDispatcherTest, HigherPriorityFirstThenRegistrationOrder) {
    d->addEventListener("x", note("a0"));
    d->addEventListener("x", note("b5"), false, 5);
    d->addEventListener("x", note("c0"));
    d->addEventListener("x", note("d5"), false, 5);
    d->addEventListener("x", note("e-1"), false, -1);
    d->addEventListener("x", note("f100"), false, 100);
    d->dispatchEvent(make<Event>("x"));
    EXPECT_EQ(log, (std::vector<std::string>{"f100", "b5", "d5", "a0", "c0", "e-1"}));
}

// The priority-1 listener runs before "second" and stops the dispatch, so "second" is never
// called. dispatchEvent returns false only when a cancelable event (third argument true) had its
// default prevented.
TEST_F(EventDispatcherTest, StopImmediatePropagationEndsTheDispatchAndPreventDefaultNeedsCancelable) {
    d->addEventListener("x", Function([&](Event* e) {
                            log.push_back("first");
                            e->preventDefault();
                            e->stopImmediatePropagation();
                        }),
                        false, 1);
    d->addEventListener("x", note("second"));
    EXPECT_FALSE(d->dispatchEvent(make<Event>("x", false, true)));  // default prevented
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    EXPECT_TRUE(d->dispatchEvent(make<Event>("x", false, false)));  // not cancelable: nothing to prevent
    // The second dispatch adds only "first" again: stopImmediatePropagation skips "second" whether
    // or not the event is cancelable.
    EXPECT_EQ(log.size(), 2u);
}

// Removing and adding listeners during a dispatch changes the next dispatch only.
TEST_F(EventDispatcherTest, ListenersAreTakenWhenTheDispatchBegins) {
    Function second = note("second");
    Function late = note("late");
    d->addEventListener("x", Function([&] {
                            log.push_back("first");
                            d->removeEventListener("x", second);  // still called in this dispatch
                            d->addEventListener("x", late);       // first called by the next one
                        }));
    d->addEventListener("x", second);
    d->dispatchEvent(make<Event>("x"));
    // "second" ran even though the first listener removed it moments before.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    log.clear();
    d->dispatchEvent(make<Event>("x"));
    // In the next dispatch "second" is gone, and "late" runs last: it has the same priority as
    // "first" and was added after it.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "late"}));
}

// A dispatch started from inside a listener runs to completion before the outer listener goes on;
// the outer event's currentTarget and phase are as they were when it returns.
TEST_F(EventDispatcherTest, DispatchIsReentrant) {
    d->addEventListener("outer", Function([&](Event* e) {
                            log.push_back("outer begins");
                            EXPECT_EQ(e->target(), d.get());
                            EXPECT_EQ(e->eventPhase(), Event::AT_TARGET);
                            d->dispatchEvent(make<Event>("inner"));
                            // The inner dispatch left the outer event as it was.
                            EXPECT_EQ(e->currentTarget(), d.get());
                            EXPECT_EQ(e->eventPhase(), Event::AT_TARGET);
                            log.push_back("outer ends");
                        }));
    // Logs the type of the event it receives, which gives "inner inner" and shows the inner event
    // was delivered, not the outer one.
    d->addEventListener("inner", Function([&](Event* e) { log.push_back("inner " + e->type()); }));
    d->addEventListener("outer", note("outer second"));
    // Holding the event lets the test inspect it after the dispatch ends.
    Ref<Event> e = make<Event>("outer");
    EXPECT_TRUE(d->dispatchEvent(e));
    // "outer second" comes after "outer ends", so the outer dispatch resumed where it stopped.
    EXPECT_EQ(log, (std::vector<std::string>{"outer begins", "inner inner", "outer ends", "outer second"}));
    // Afterwards the target stays; the current target and phase are cleared.
    EXPECT_EQ(e->target(), d.get());
    EXPECT_EQ(e->currentTarget(), nullptr);
    // Phase 0 means the event is in no phase.
    EXPECT_EQ(e->eventPhase(), 0u);
}

// Sending an event that already has a target delivers a copy to the second dispatcher, while the
// first dispatcher got the event itself.
TEST_F(EventDispatcherTest, ARedispatchedEventGoesOutAsAClone) {
    Ref<EventDispatcher> other = make<EventDispatcher>();
    std::vector<Event*> seen;
    // Records the pointer each listener receives, so the test can compare the delivered objects.
    auto record = Function([&](Event* e) { seen.push_back(e); });
    d->addEventListener("m", record);
    other->addEventListener("m", record);
    Ref<Event> e = make<host::events::MouseEvent>("m", true, true, 3, 4);
    d->dispatchEvent(e);
    // By now e has d as its target, so this dispatch delivers a clone.
    other->dispatchEvent(e);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], e.get());
    EXPECT_NE(seen[1], e.get());
    EXPECT_EQ(e->target(), d.get());  // the original keeps its first target
    // The clone keeps the class and the values.
    Ref<Event> c = e->clone();
    auto* mouse = dynamic_cast<host::events::MouseEvent*>(c.get());
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(mouse->localX(), 3);
    EXPECT_TRUE(mouse->cancelable());
    EXPECT_EQ(c->target(), nullptr);
    // A null event is refused with TypeError.
    EXPECT_THROW(d->dispatchEvent(nullptr), lang::TypeError);
}

// A listener may take no arguments at all, and arguments beyond the event arrive as null. The two
// listeners run in the order they were added.
TEST_F(EventDispatcherTest, ListenersMayTakeNoArgumentsOrMoreThanOne) {
    std::string got;
    d->addEventListener("x", Function([&] { got += "none;"; }));
    d->addEventListener("x", Function([&](Event* e, const lang::Value& extra) {
                            got += e->type() + "," + extra.toString() + ";";
                        }));
    d->dispatchEvent(make<Event>("x"));
    // The first listener contributes "none;", and the second gets the event type and a null extra
    // argument.
    EXPECT_EQ(got, "none;x,null;");
}

// The listener at priority 1 throws first. A plain dispatch passes the error to the caller and
// skips "after". A native dispatch catches it, reports it to the current runtime, calls the
// remaining listeners and still returns true.
TEST_F(EventDispatcherTest, AThrowingListenerStopsAPlainDispatchButNotANativeOne) {
    km2test::TraceCapture traced;
    host::headless::HeadlessRuntime rt;
    // Makes rt the current runtime, so the error caught by the native dispatch lands in
    // rt.reportedErrors.
    host::Runtime::setCurrent(&rt);
    d->addEventListener("x", Function([] { throw lang::ArgumentError("bad listener"); }), false, 1);
    d->addEventListener("x", note("after"));

    EXPECT_THROW(d->dispatchEvent(make<Event>("x")), lang::ArgumentError);
    EXPECT_TRUE(log.empty());

    EXPECT_TRUE(d->dispatchNativeEvent(make<Event>("x")));
    EXPECT_EQ(log, (std::vector<std::string>{"after"}));
    ASSERT_EQ(rt.reportedErrors().size(), 1u);
    // rfind with position 0 is a prefix test: the report starts with the error class and its
    // message.
    EXPECT_EQ(rt.reportedErrors()[0].rfind("ArgumentError: bad listener", 0), 0u);
}

// The first listener releases the test's reference, yet the dispatch goes on and the next listener
// still runs. Calls go through raw because d is null by then.
TEST_F(EventDispatcherTest, AListenerMayDropTheLastReferenceToItsDispatcher) {
    EventDispatcher* raw = d.get();
    raw->addEventListener("x", Function([&] { d = nullptr; }));
    raw->addEventListener("x", note("still called"));
    raw->dispatchEvent(make<Event>("x"));
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"still called"}));
}

// stage > box > leaf: capture from the top down, then the target, then bubbling back up.
class PropagationTest : public EventDispatcherTest {
protected:
    // Builds stage > box > leaf and gives each node a capture listener (third argument true) and a
    // plain one. Both log the node name and eventPhase: 1 during capture, 2 at the target, 3 while
    // bubbling.
    PropagationTest() {
        stage->addChild(box);
        box->addChild(leaf);
        const std::pair<DisplayObjectContainer*, const char*> nodes[] = {
            {stage.get(), "stage"}, {box.get(), "box"}, {leaf.get(), "leaf"}};
        for (auto [node, name] : nodes) {
            // Copies the name into a std::string so that each lambda owns its copy.
            std::string n = name;
            node->addEventListener("e", Function([this, n](Event* e) {
                                       log.push_back(n + " capture " + std::to_string(e->eventPhase()));
                                   }),
                                   true);
            node->addEventListener("e", Function([this, n](Event* e) {
                                       log.push_back(n + " " + std::to_string(e->eventPhase()));
                                       // The target is leaf at every node, including box and stage
                                       // during bubbling.
                                       EXPECT_EQ(e->target(), leaf.get());
                                   }));
        }
    }

    // The Stage is the root of the path. It is built before box and leaf and adopts box in the
    // constructor.
    Ref<host::display::Stage> stage = make<host::display::Stage>();
    Ref<DisplayObjectContainer> box = make<DisplayObjectContainer>();
    Ref<DisplayObjectContainer> leaf = make<DisplayObjectContainer>();
};

TEST_F(PropagationTest, CaptureTargetAndBubblingPhases) {
    leaf->dispatchEvent(make<Event>("e", true));
    // Leaf's own capture listener is absent from the log: at the target only the plain listeners
    // run, with phase 2.
    EXPECT_EQ(log, (std::vector<std::string>{"stage capture 1", "box capture 1", "leaf 2", "box 3", "stage 3"}));
    log.clear();
    leaf->dispatchEvent(make<Event>("e", false));  // no bubbling: capture and target only
    EXPECT_EQ(log, (std::vector<std::string>{"stage capture 1", "box capture 1", "leaf 2"}));
    // willTrigger looks at listeners along the whole path to the stage, while hasEventListener
    // looks at the node itself only.
    EXPECT_TRUE(leaf->willTrigger("e"));
    EXPECT_FALSE(leaf->willTrigger("other"));
    stage->addEventListener("other", note("x"));
    EXPECT_TRUE(leaf->willTrigger("other"));
    EXPECT_FALSE(leaf->hasEventListener("other"));
}

// The leaf listener at priority 1 detaches box from the stage in the middle of the dispatch.
// Bubbling still visits box and stage, because the path was taken when the dispatch began.
TEST_F(PropagationTest, ThePathIsFixedWhenTheDispatchBegins) {
    leaf->addEventListener("e", Function([&] { stage->removeChild(box); }), false, 1);
    leaf->dispatchEvent(make<Event>("e", true));
    EXPECT_EQ(log, (std::vector<std::string>{"stage capture 1", "box capture 1", "leaf 2", "box 3", "stage 3"}));
    // The removal did happen, so the log shows the path and not the state of the tree.
    EXPECT_EQ(box->parent(), nullptr);
}

}  // namespace
