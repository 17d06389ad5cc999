// The headless event loop: clock, one-shot timers, completions, the frame turn and the error
// boundary around everything the host calls.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/desktop/NativeApplication.h"
#include "host/display/DisplayObjectContainer.h"
#include "host/display/Stage.h"
#include "host/events/Event.h"
#include "host/headless/HeadlessRuntime.h"
#include "host/media/Mixer.h"
#include "host/system/System.h"
#include "host/utils/timers.h"
#include "lang/Error.h"
#include "lang/Function.h"
#include "lang/Number.h"
#include "support/TraceCapture.h"

namespace {

using host::headless::HeadlessRuntime;
using host::Runtime;
using host::events::Event;

// Each test gets a fresh HeadlessRuntime; its callbacks write into log, whose order the
// expectations compare.
class RuntimeTest : public ::testing::Test {
protected:
    // Makes rt the runtime that the free functions host::utils::getTimer, setTimeout and
    // clearTimeout act on, even if another runtime is already current.
    RuntimeTest() { Runtime::setCurrent(&rt); }

    // A closure that appends `name` to the log.
    lang::Function note(std::string name) {
        // Each call builds a new lang::Function, so two notes with the same name are still
        // different listeners, as the removal test relies on.
        return lang::Function([this, name] { log.push_back(name); });
    }

    // Declared before rt, so the capture is in place for rt's whole lifetime and catches every
    // error rt reports.
    km2test::TraceCapture traced;  // keeps reported errors out of the test output
    HeadlessRuntime rt;
    std::vector<std::string> log;
};

// Negative and NaN delays count as 0: e@-5 and f@NaN run after d@0 in creation order rather than
// before it. The clock adds up fractional steps, so 15 + 4.9 = 19.9 leaves a@20 waiting until the
// last 0.1.
TEST_F(RuntimeTest, TimersRunInDueOrderThenCreationOrder) {
    rt.setTimeout(note("a@20"), 20);
    rt.setTimeout(note("b@10"), 10);
    rt.setTimeout(note("c@10"), 10);
    rt.setTimeout(note("d@0"), 0);
    rt.setTimeout(note("e@-5"), -5);
    rt.setTimeout(note("f@NaN"), std::numeric_limits<double>::quiet_NaN());
    rt.setTimeout(note("g@10.5"), 10.5);
    EXPECT_TRUE(log.empty());
    rt.advance(15);
    EXPECT_EQ(log, (std::vector<std::string>{"d@0", "e@-5", "f@NaN", "b@10", "c@10", "g@10.5"}));
    rt.advance(4.9);
    EXPECT_EQ(log.size(), 6u);
    rt.advance(0.1);
    EXPECT_EQ(log.back(), "a@20");
    EXPECT_EQ(rt.pendingTimers(), 0u);
}

// setTimeout only queues the timer. runTimers returns how many ran in one pass, and a delay-0
// timer armed during a pass is left for the next pass.
TEST_F(RuntimeTest, ATimerNeverRunsInsideItsCaller) {
    bool ran = false;
    rt.setTimeout(lang::Function([&] { ran = true; }), 0);
    EXPECT_FALSE(ran);

    // One armed by a timer with delay 0 waits for the next pass.
    rt.setTimeout(lang::Function([&] {
                      log.push_back("outer");
                      rt.setTimeout(note("inner"), 0);
                      log.push_back("outer done");
                  }),
                  0);
    EXPECT_EQ(rt.runTimers(), 2u);
    EXPECT_TRUE(ran);
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "outer done"}));
    EXPECT_EQ(rt.runTimers(), 1u);
    EXPECT_EQ(log.back(), "inner");
}

// advance moves the clock to each due time in turn, so getTimer inside a callback reads that
// callback's own time. The timer at 10 arms another +10, due at 20; that is within 25, so it runs
// in the same advance, giving 10, 15, 20.
TEST_F(RuntimeTest, AdvanceStepsTheClockThroughEachDueTime) {
    std::vector<int> seen;
    rt.setTimeout(lang::Function([&] {
                      seen.push_back(host::utils::getTimer());
                      // Falls due inside the same advance: runs in it, at its own time.
                      host::utils::setTimeout(lang::Function([&] { seen.push_back(host::utils::getTimer()); }), 10);
                  }),
                  10);
    rt.setTimeout(lang::Function([&] { seen.push_back(host::utils::getTimer()); }), 15);
    rt.advance(25);
    EXPECT_EQ(seen, (std::vector<int>{10, 15, 20}));
    EXPECT_EQ(rt.getTimer(), 25);
    // getTimer reports whole milliseconds, so 25.75 still reads 25, while now() keeps the
    // fraction.
    rt.advance(0.75);
    EXPECT_EQ(rt.getTimer(), 25);  // whole milliseconds
    EXPECT_DOUBLE_EQ(rt.now(), 25.75);
}

// Ids are nonzero and distinct. Clearing a pending id removes it, even from inside another timer;
// clearing twice, clearing a running timer's own id, or clearing an unknown id does nothing.
TEST_F(RuntimeTest, ClearTimeoutCancelsPendingTimersAlsoFromAnotherTimer) {
    std::uint32_t a = 0, b = 0;
    a = rt.setTimeout(lang::Function([&] {
                          log.push_back("a");
                          rt.clearTimeout(b);
                          rt.clearTimeout(b);  // twice is harmless
                          rt.clearTimeout(a);  // its own id: already gone
                      }),
                      5);
    b = rt.setTimeout(note("b"), 10);
    const std::uint32_t c = rt.setTimeout(note("c"), 10);
    const std::uint32_t d = rt.setTimeout(note("d"), 1);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    host::utils::clearTimeout(d);
    rt.clearTimeout(123456);  // unknown
    rt.advance(100);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
}

// Arguments are fitted to the closure's parameters: a missing one arrives as null ("5,null") and
// an extra one ("dropped") is discarded. An empty lang::Function is refused with TypeError.
TEST_F(RuntimeTest, SetTimeoutPassesItsArgumentsFittedToTheClosure) {
    std::vector<std::string> got;
    host::utils::setTimeout(lang::Function([&](const lang::Value& x, const lang::Value& y) {
                                got.push_back(x.toString() + "," + y.toString());
                            }),
                            1, 5);
    host::utils::setTimeout(lang::Function([&](double x) { got.push_back(lang::str(x)); }), 2, 7.5, "dropped");
    rt.advance(2);
    EXPECT_EQ(got, (std::vector<std::string>{"5,null", "7.5"}));
    EXPECT_THROW(rt.setTimeout(lang::Function(), 1), lang::TypeError);
}

// Each runCompletions pass runs only what was queued when it began, in FIFO order. c, posted by a,
// stays pending until the next pass.
TEST_F(RuntimeTest, CompletionsRunFirstInFirstOutOnALaterTurn) {
    rt.post([&] {
        log.push_back("a");
        rt.post([&] { log.push_back("c"); });
    });
    rt.post([&] { log.push_back("b"); });
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(rt.runCompletions(), 2u);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(rt.pendingCompletions(), 1u);
    rt.runCompletions();
    EXPECT_EQ(log.back(), "c");
}

// One runFrame runs completions, then due timers, then ENTER_FRAME on the stage and then on other
// listeners, including a container that is not on the stage. Anything armed during the frame waits
// for the next turn.
TEST_F(RuntimeTest, AFrameTurnRunsCompletionsThenTimersThenEnterFrame) {
    auto sprite = lang::make<host::display::DisplayObjectContainer>();
    rt.stage().addEventListener(Event::ENTER_FRAME, lang::Function([&](Event* e) {
                                    log.push_back("stage frame");
                                    EXPECT_EQ(e->target(), &rt.stage());
                                    // Armed during the frame: runs in the next turn, before its frame.
                                    rt.post([&] { log.push_back("posted in frame"); });
                                    rt.setTimeout(note("timer from frame"), 0);
                                }));
    sprite->addEventListener(Event::ENTER_FRAME, note("sprite frame"));  // not on the stage: still pulsed
    rt.setTimeout(note("timer"), 0);
    rt.post([&] { log.push_back("completion"); });

    rt.runFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"completion", "timer", "stage frame", "sprite frame"}));
    log.clear();
    // Listeners are matched by Function identity, so this fresh note removes nothing and the
    // sprite still hears the second frame.
    sprite->removeEventListener(Event::ENTER_FRAME, note("unknown"));  // another identity: stays
    rt.runFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"posted in frame", "timer from frame", "stage frame", "sprite frame"}));
}

// Without a step, runFrames uses 1000 / frameRate ms per frame, so 50 fps gives 20 ms. The clock
// moves before each ENTER_FRAME, so the frames read 20, 40 and 60. Two explicit 5 ms steps then
// take 60 to 70.
TEST_F(RuntimeTest, RunFramesPacesByTheStageFrameRate) {
    int frames = 0;
    std::vector<int> times;
    rt.stage().addEventListener(Event::ENTER_FRAME, lang::Function([&] {
                                    ++frames;
                                    times.push_back(host::utils::getTimer());
                                }));
    rt.stage().setFrameRate(50);
    rt.runFrames(3);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(times, (std::vector<int>{20, 40, 60}));
    rt.runFrames(2, 5);
    EXPECT_EQ(rt.getTimer(), 70);
}

// Timers, completions and listeners each throw. Every exception is caught and reported, and the
// callback after it still runs. A lang error reports its name, message and stack; a std::exception
// reports "Error: " plus its message; anything else reports "Error: unknown exception". Each
// report also reaches trace.
TEST_F(RuntimeTest, AnExceptionInAHostCallbackIsReportedAndTheLoopGoesOn) {
    rt.setTimeout(lang::Function([] { throw lang::RangeError("timer broke", 7); }), 1);
    rt.setTimeout(note("next timer"), 1);
    rt.post([] { throw std::runtime_error("completion broke"); });
    rt.post([&] { log.push_back("next completion"); });
    // Priority 1 runs the throwing listener before the note, so "next listener" proves that the
    // frame's dispatch went on.
    rt.stage().addEventListener(Event::ENTER_FRAME, lang::Function([] { throw 42; }), false, 1);
    rt.stage().addEventListener(Event::ENTER_FRAME, note("next listener"));

    rt.advance(1);
    rt.runFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"next timer", "next completion", "next listener"}));
    const auto& errors = rt.reportedErrors();
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].rfind("RangeError: timer broke\n\tat ", 0), 0u) << errors[0];  // message, then the stack
    EXPECT_EQ(errors[1], "Error: completion broke");
    EXPECT_EQ(errors[2], "Error: unknown exception");
    ASSERT_EQ(traced.lines().size(), 3u);
    EXPECT_EQ(traced.lines()[1], "Error: completion broke");
    rt.clearReportedErrors();
    EXPECT_TRUE(rt.reportedErrors().empty());
}

// A timer that re-arms itself at delay 0 would never let the clock reach 1. advance gives up with
// IllegalOperationError after many passes instead of hanging.
TEST_F(RuntimeTest, TimersThatReArmWithoutDelayCannotHangAdvance) {
    std::function<void()> again;
    int runs = 0;
    again = [&] {
        ++runs;
        rt.schedule(again, 0);
    };
    rt.schedule(again, 0);
    EXPECT_THROW(rt.advance(1), lang::IllegalOperationError);
    EXPECT_GT(runs, 1000);  // it did run them, pass after pass
}

// setActive broadcasts only on a real change. A deactivate reaches the stage, a container off the
// stage and the NativeApplication, and the application's isActive follows the runtime's state.
TEST_F(RuntimeTest, ActivationIsBroadcastOncePerChange) {
    auto sprite = lang::make<host::display::DisplayObjectContainer>();
    rt.stage().addEventListener(Event::DEACTIVATE, note("stage deactivate"));
    sprite->addEventListener(Event::DEACTIVATE, note("sprite deactivate"));
    rt.stage().addEventListener(Event::ACTIVATE, note("stage activate"));
    host::desktop::NativeApplication::nativeApplication()->addEventListener(Event::DEACTIVATE,
                                                                            note("application deactivate"));
    EXPECT_TRUE(rt.isActive());
    rt.setActive(true);
    rt.setActive(false);
    rt.setActive(false);
    EXPECT_FALSE(rt.isActive());
    rt.setActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"stage deactivate", "sprite deactivate", "application deactivate",
                                             "stage activate"}));
    EXPECT_TRUE(host::desktop::NativeApplication::nativeApplication()->isActive());
}

// While paused the clock still moves and completions still run, but timers and frames are held and
// the mixer is paused.
TEST_F(RuntimeTest, SystemPauseHoldsFramesTimersAndSoundUntilResume) {
    rt.stage().addEventListener(Event::ENTER_FRAME, note("frame"));
    rt.setTimeout(note("t@30"), 30);
    rt.setTimeout(note("t@10"), 10);
    host::system::System::pause();
    EXPECT_TRUE(rt.paused());
    EXPECT_TRUE(rt.mixer()->paused());
    rt.post([&] { log.push_back("completion"); });
    rt.runFrames(3, 20);  // the clock moves past both timers
    EXPECT_EQ(rt.getTimer(), 60);
    EXPECT_EQ(log, (std::vector<std::string>{"completion"}));  // completions still arrive
    EXPECT_EQ(rt.runTimers(), 0u);

    host::system::System::resume();
    EXPECT_FALSE(rt.mixer()->paused());
    // After resume, the overdue timers run in due order, t@10 before t@30, and then the frame is
    // dispatched.
    rt.runFrame();  // the overdue timers run first, in their order, then the frame
    EXPECT_EQ(log, (std::vector<std::string>{"completion", "t@10", "t@30", "frame"}));
    host::system::System::resume();  // not paused: nothing
    EXPECT_FALSE(rt.paused());
}

// With no current runtime, getTimer reads 0, setTimeout throws and clearTimeout is silently
// ignored.
TEST(RuntimeCurrent, FollowsConstructionDestructionAndSetCurrent) {
    EXPECT_EQ(host::utils::getTimer(), 0);
    EXPECT_THROW(host::utils::setTimeout(lang::Function([] {}), 1), lang::IllegalOperationError);
    host::utils::clearTimeout(1);  // nothing to clear: no error
    {
        HeadlessRuntime first;
        EXPECT_EQ(Runtime::current(), &first);
        HeadlessRuntime second;
        // A runtime becomes current when it is built only if none is current already; setCurrent
        // is how to switch.
        EXPECT_EQ(Runtime::current(), &first);  // an existing current one stays
        Runtime::setCurrent(&second);
        second.advance(12);
        EXPECT_EQ(host::utils::getTimer(), 12);
        host::utils::setTimeout(lang::Function([] {}), 1);
        EXPECT_EQ(second.pendingTimers(), 1u);
        EXPECT_EQ(first.pendingTimers(), 0u);
    }
    // Once both runtimes are destroyed at the end of the scope, no runtime is current.
    EXPECT_EQ(Runtime::current(), nullptr);
}

}  // namespace
