/*
 * Tests Tween's handling of time and values on a Target supplied by the fixture: delays, repeats,
 * reversal, surplus time across cycle ends, clamping of the duration, rounding of numbers, colours
 * and angles, property hints, error messages, transitions and the object pool. Each test builds a
 * tween, registers end values with animate, drives it only through advanceTime and then inspects
 * the target's fields and the fixture's log. Callbacks and the removeFromJuggler event write to
 * that one log, so the order in which they fire can be asserted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "AnimationFixtures.h"
#include "engine/animation/Tween.h"
#include "engine/events/Event.h"
#include "lang/Error.h"
#include "lang/Function.h"
#include "lang/Number.h"
#include "lang/Value.h"
#include "support/TraceCapture.h"

namespace {

using animtest::Target;
using engine::animation::Tween;
using engine::events::Event;
using lang::Function;
using lang::Ref;

// Each test gets a fresh Target and an empty log. Callbacks made by note() capture this, so they
// must not run after the fixture is gone.
class TweenTest : public animtest::AnimationTest {
protected:
    Ref<Target> target = lang::make<Target>();
    std::vector<std::string> log;

    // The label is captured by value, so every callback keeps its own text.
    Function note(std::string text) {
        return Function([this, text] { log.push_back(text); });
    }
    // Records the "removeFromJuggler" event in the same log as the callbacks.
    void watchRemoval(Tween& tween) {
        tween.addEventListener(Event::REMOVE_FROM_JUGGLER, note("removeFromJuggler"));
    }
};

TEST_F(TweenTest, DelayThenLinearProgressWithStartValueReadWhenTheDelayEnds) {
    auto tween = lang::make<Tween>(target, 2.0);
    tween->animate("x", 100.0);
    tween->setDelay(1.0);
    // While the delay is still running, currentTime counts up from minus the delay, here -1.
    EXPECT_DOUBLE_EQ(tween->currentTime(), -1.0);

    target->mX = 7.0;
    tween->advanceTime(0.5);
    tween->advanceTime(0.5);
    EXPECT_DOUBLE_EQ(target->mX, 7.0);  // untouched while waiting
    target->mX = 20.0;                   // the start value is read only now
    // The start value is read when the delay ends, so it is 20 and not 7. With 2 s from 20 to 100,
    // 0.5 s gives progress 0.25 and x = 20 + 80 * 0.25 = 40. The next 0.5 s gives 60.
    tween->advanceTime(0.5);
    EXPECT_DOUBLE_EQ(tween->progress(), 0.25);
    EXPECT_DOUBLE_EQ(target->mX, 40.0);
    tween->advanceTime(0.5);
    EXPECT_DOUBLE_EQ(target->mX, 60.0);
    EXPECT_FALSE(tween->isComplete());
}

TEST_F(TweenTest, RepeatsWithRepeatDelayAndCallbacksInOrder) {
    auto tween = lang::make<Tween>(target, 1.0);
    tween->animate("x", 10.0);
    tween->setRepeatCount(3);
    tween->setRepeatDelay(0.5);
    tween->setOnStart(note("start"));
    tween->setOnRepeat(note("repeat"));
    tween->setOnComplete(Function([this](const std::string& a, double b) { log.push_back("complete " + a + lang::str(b)); }));
    tween->setOnCompleteArgs(lang::Value::newArray({"x", 2}).array());
    watchRemoval(*tween);

    std::vector<std::int32_t> countsInLastCycle;
    for (int frame = 0; frame < 20; ++frame) {
        tween->advanceTime(0.25);
        // Samples only the last cycle: repeatCount has counted down to 1 and currentTime is
        // positive, so the frames at or before that cycle's start are left out.
        if (tween->repeatCount() == 1 && tween->currentTime() > 0 && !tween->isComplete()) {
            countsInLastCycle.push_back(tween->repeatCount());
        }
    }
    // Three cycles give two repeat calls. Removal from the juggler is logged before onComplete
    // runs. onComplete gets both stored arguments, "x" and 2, which are joined into "complete x2".
    EXPECT_EQ(log, (std::vector<std::string>{"start", "repeat", "repeat", "removeFromJuggler", "complete x2"}));
    EXPECT_TRUE(tween->isComplete());
    EXPECT_DOUBLE_EQ(target->mX, 10.0);
    // Shows that repeatCount counts down during the run and does not stay at 3.
    EXPECT_FALSE(countsInLastCycle.empty());
}

TEST_F(TweenTest, ReverseRunsEverySecondCycleBackwards) {
    auto tween = lang::make<Tween>(target, 1.0);
    tween->animate("x", 10.0);
    tween->setRepeatCount(2);
    tween->setReverse(true);
    tween->advanceTime(0.5);
    EXPECT_DOUBLE_EQ(target->mX, 5.0);
    tween->advanceTime(0.5);
    EXPECT_DOUBLE_EQ(target->mX, 10.0);
    // The second cycle runs backwards from the end value: 0.25 s into it gives 10 - 2.5 = 7.5, and
    // its end gives 0.
    tween->advanceTime(0.25);
    EXPECT_DOUBLE_EQ(target->mX, 7.5);  // back from the end values
    tween->advanceTime(0.75);
    EXPECT_DOUBLE_EQ(target->mX, 0.0);
    EXPECT_TRUE(tween->isComplete());
}

TEST_F(TweenTest, AnAdvanceAcrossACycleEndFinishesTheCycleThenRunsTheSurplus) {
    auto tween = lang::make<Tween>(target, 1.0);
    tween->animate("x", 10.0);
    tween->setRepeatCount(0);
    std::vector<double> seen;
    tween->setOnUpdate(Function([&] { seen.push_back(target->mX); }));
    tween->setOnRepeat(note("repeat"));
    tween->advanceTime(0.75);
    // This 0.5 s step first finishes the cycle, so update sees 10 and repeat fires. The remaining
    // 0.25 s then runs in the new cycle and gives 2.5. A repeat count of 0 does not stop the
    // tween.
    tween->advanceTime(0.5);
    EXPECT_EQ(seen, (std::vector<double>{7.5, 10.0, 2.5}));
    EXPECT_EQ(log, std::vector<std::string>{"repeat"});
    EXPECT_DOUBLE_EQ(tween->currentTime(), 0.25);
}

// One frame holding thousands of cycles of a very short endless tween, or a huge time step, must
// not nest one call per cycle.
TEST_F(TweenTest, ThousandsOfCyclesInOneAdvanceRunWithoutDeepRecursion) {
    auto tween = lang::make<Tween>(target, 0.0);  // becomes 0.0001 s
    tween->animate("x", 1.0);
    tween->setRepeatCount(0);
    int repeats = 0;
    tween->setOnRepeat(Function([&] { ++repeats; }));
    tween->advanceTime(5.0);
    // 5 s at 0.0001 s per cycle is 50000 cycles. The tolerance allows for rounding in the sums of
    // time at cycle boundaries.
    EXPECT_NEAR(repeats, 50000, 2);
}

TEST_F(TweenTest, TimeClampAndZeroAdvance) {
    auto tween = lang::make<Tween>(target, -3.0);
    // A duration that is not positive becomes 0.0001 s.
    EXPECT_DOUBLE_EQ(tween->totalTime(), 0.0001);
    // A positive duration below 0.0001 s is kept as it is, so only zero and negative values are
    // replaced.
    EXPECT_DOUBLE_EQ(lang::make<Tween>(target, 0.00005)->totalTime(), 0.00005);
    tween->animate("x", 4.0);
    tween->setOnUpdate(note("update"));
    // A zero step fires no update.
    tween->advanceTime(0.0);
    EXPECT_TRUE(log.empty());
    // One step of exactly the duration completes the tween at its end value.
    tween->advanceTime(0.0001);
    EXPECT_TRUE(tween->isComplete());
    EXPECT_DOUBLE_EQ(target->mX, 4.0);
    tween->advanceTime(1.0);  // complete: nothing more
    // The single update came from the 0.0001 s step. The later advance on the completed tween
    // fired none.
    EXPECT_EQ(log.size(), 1u);
}

// A negative count behaves as 1: the tween completes once and then ignores further time. (It used
// to re-run its finished cycle without end; the throwing onUpdate turns such a loop into a failure.)
TEST_F(TweenTest, ANegativeRepeatCountCompletesOnceAndThenIgnoresTime) {
    auto tween = lang::make<Tween>(target, 1.0);
    tween->animate("x", 10.0);
    tween->setRepeatCount(-2);
    watchRemoval(*tween);
    int updates = 0;
    tween->setOnUpdate(Function([&] {
        if (++updates > 10) throw lang::Error("onUpdate keeps running after completion");
    }));
    tween->setOnComplete(note("complete"));
    tween->advanceTime(0.6);
    // This step crosses the end at 1.0 s. It fires the second update and completes the tween, and
    // the surplus 0.2 s is not run.
    tween->advanceTime(0.6);
    EXPECT_TRUE(tween->isComplete());
    tween->advanceTime(0.5);
    tween->advanceTime(2.0);
    // Only the two updates from before completion happened, so the later 2.5 s of steps did
    // nothing.
    EXPECT_EQ(updates, 2);
    EXPECT_DOUBLE_EQ(target->mX, 10.0);
    EXPECT_EQ(log, (std::vector<std::string>{"removeFromJuggler", "complete"}));
}

// A start value that is not a number counts as 0, read once.
TEST_F(TweenTest, AStartValueThatIsNotANumberStartsFromZero) {
    target->mX = std::numeric_limits<double>::quiet_NaN();
    auto tween = lang::make<Tween>(target, 2.0);
    tween->animate("x", 10.0);
    tween->advanceTime(0.5);
    EXPECT_DOUBLE_EQ(target->mX, 2.5);
    // Both values count from 0 at the fraction of the 2 s passed: 0.25 * 10 = 2.5 and then 0.5 *
    // 10 = 5. This shows the start is not taken again from the target's current value.
    tween->advanceTime(0.5);
    EXPECT_DOUBLE_EQ(target->mX, 5.0);
}

TEST_F(TweenTest, RoundingColoursAndAngles) {
    struct Case {
        const char* property;
        double start, end, progress, expected;
    };
    // The colour case blends each channel on its own: 0xFF * 0.5 = 127.5 is truncated to 0x7F in
    // red and blue. The angle cases take the shorter way across the wrap. For 350 to 10 degrees
    // that is 20 degrees, so halfway is 360. For 3 to -3 radians the end is moved by a full turn
    // to 2π - 3, and it is not wrapped back.
    const Case cases[] = {
        {"x", 0.0, 10.0, 0.25, 3.0},               // 2.5 rounds up (roundToInt)
        {"x", 0.0, -10.0, 0.25, -2.0},             // -2.5 rounds up too
        {"color", 0xFF0000, 0x0000FF, 0.5, 0x7F007F},  // 127.5 truncates per channel
        {"rotation#deg", 350.0, 10.0, 0.5, 360.0},     // the shorter way, through 360
        {"rotation#deg", 10.0, 350.0, 0.5, 0.0},
        {"rotation#rad", 3.0, -3.0, 1.0, 2.0 * 3.141592653589793 - 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        auto t = lang::make<Target>();
        auto tween = lang::make<Tween>(t, 1.0);
        // Only the plain "x" cases round to whole numbers. The colour and angle cases keep
        // fractions.
        tween->setRoundToInt(std::string(c.property) == "x");
        // getPropertyName removes the "#hint" suffix, so the right field of the target gets the
        // start value.
        const std::string name(Tween::getPropertyName(c.property));
        if (name == "x") t->mX = c.start;
        if (name == "color") t->mColor = static_cast<std::uint32_t>(c.start);
        if (name == "rotation") t->mRotation = c.start;
        tween->animate(c.property, c.end);
        tween->advanceTime(c.progress);
        // The colour is read through color() rather than the raw field.
        const double actual = name == "x" ? t->mX : name == "color" ? t->color() : t->mRotation;
        EXPECT_NEAR(actual, c.expected, 1e-12);
    }
}

TEST_F(TweenTest, FarOrInfiniteAnglesEndTheirCorrection) {
    target->mRotation = 10.0;
    auto tween = lang::make<Tween>(target, 1.0);
    tween->animate("rotation#deg", 1e20 + 20.0);
    tween->advanceTime(0.5);
    // Halfway to an end about 1e20 degrees away, the rotation must still lie within 180 degrees of
    // the start of 10. That only holds if the end was first moved to near the start.
    EXPECT_LE(std::abs(target->mRotation - 10.0), 180.0);

    auto endless = lang::make<Tween>(target, 1.0);
    endless->animate("rotation#rad", std::numeric_limits<double>::infinity());
    endless->advanceTime(0.5);  // must return
    // An infinite end cannot be brought near by turns. The step still returns, and the rotation is
    // left infinite.
    EXPECT_TRUE(std::isinf(target->mRotation));
}

TEST_F(TweenTest, HintsNamesAndEndValues) {
    EXPECT_EQ(Tween::getPropertyHint("rotation#deg"), "deg");
    EXPECT_EQ(Tween::getPropertyHint("tintColor#rad"), "rgb");  // colour wins over the hint
    EXPECT_FALSE(Tween::getPropertyHint("x").has_value());
    EXPECT_EQ(Tween::getPropertyName("rotation#deg"), "rotation");

    km2test::TraceCapture trace;
    auto tween = lang::make<Tween>(target, 1.0);
    // The unknown hint is traced and dropped, and "x" is still animated to 3.
    tween->animate("x#spin", 3.0);
    EXPECT_EQ(trace.lines(), std::vector<std::string>{"[Engine] Ignoring unknown property hint: spin"});
    // rotateTo registers the rotation under its plain name, so getEndValue finds it as "rotation".
    tween->rotateTo(1.5, "deg");
    EXPECT_DOUBLE_EQ(tween->getEndValue("x"), 3.0);
    EXPECT_DOUBLE_EQ(tween->getEndValue("rotation"), 1.5);
    // End values are looked up by plain name only, so a name that still has its hint is not found.
    try {
        tween->getEndValue("rotation#deg");
        FAIL();
    } catch (const lang::ArgumentError& e) {
        EXPECT_EQ(e.message(), "The property 'rotation#deg' is not animated");
    }
}

TEST_F(TweenTest, Errors) {
    auto tween = lang::make<Tween>(target, 1.0);
    try {
        tween->animate("nothing", 1.0);
        FAIL();
    } catch (const lang::ArgumentError& e) {
        EXPECT_EQ(e.message(), "Invalid property: nothing");
    }
    // "width" is refused with a ReferenceError, unlike the ArgumentError of an unknown name.
    EXPECT_THROW(tween->animate("width", 1.0), lang::ReferenceError);
    try {
        tween->setTransition("wobble");
        FAIL();
    } catch (const lang::ArgumentError& e) {
        EXPECT_EQ(e.message(), "Invalid transiton: wobble");
        // The failed name stays stored as the transition, and its function is left null.
        EXPECT_EQ(tween->transition(), "wobble");
        EXPECT_TRUE(tween->transitionFunc().isNull());
    }
    try {
        // A null Function is neither a name nor a callable, so reset refuses it.
        tween->reset(target, 1.0, Function());
        FAIL();
    } catch (const lang::ArgumentError& e) {
        EXPECT_EQ(e.message(), "Transition must be either a string or a function");
    }
    // Animating with no target does nothing.
    auto orphan = lang::make<Tween>(nullptr, 1.0);
    orphan->animate("nothing", 1.0);
    orphan->advanceTime(0.5);
}

TEST_F(TweenTest, TransitionByNameOrFunction) {
    auto tween = lang::make<Tween>(target, 1.0, "easeOutBounce");
    EXPECT_FALSE(tween->transitionFunc().isNull());
    // Setting a function directly changes the reported transition name to "custom".
    tween->setTransitionFunc(Function([](double r) { return r * r; }));
    EXPECT_EQ(tween->transition(), "custom");
    tween->animate("x", 8.0);
    tween->advanceTime(0.5);
    // With r * r, half the time gives 0.25 of the way, and 0.25 * 8 = 2.
    EXPECT_DOUBLE_EQ(target->mX, 2.0);
}

TEST_F(TweenTest, PoolReuseClearsWhatThePoolMustNotKeep) {
    auto tween = Tween::fromPool(target, 1.0);
    tween->setOnComplete(note("complete"));
    tween->addEventListener(Event::REMOVE_FROM_JUGGLER, note("listener"));
    tween->animate("x", 1.0);
    Tween* raw = tween.get();
    // Returning the tween to the pool clears its target, callbacks, listeners and properties.
    Tween::toPool(raw);
    Tween::toPool(raw);  // a second return does not list it twice
    // The pool is reached through static calls, so this count assumes no other test has left
    // tweens in it.
    EXPECT_EQ(Tween::poolSize(), 1u);
    EXPECT_EQ(raw->target(), nullptr);
    EXPECT_TRUE(raw->onComplete().isNull());
    EXPECT_FALSE(raw->hasEventListener(Event::REMOVE_FROM_JUGGLER));

    auto again = Tween::fromPool(target, 2.0, "easeIn");
    // fromPool hands back the pooled object itself and sets it up anew with the given target,
    // duration and transition.
    EXPECT_EQ(again.get(), raw);
    EXPECT_EQ(Tween::poolSize(), 0u);
    EXPECT_EQ(again->target(), target);
    EXPECT_DOUBLE_EQ(again->totalTime(), 2.0);
    EXPECT_EQ(again->transition(), "easeIn");
    EXPECT_THROW(again->getEndValue("x"), lang::ArgumentError);  // properties emptied
}

TEST_F(TweenTest, PoolingFromInsideAnUpdateIsANullReferenceNotACrash) {
    auto tween = lang::make<Tween>(target, 1.0);
    tween->animate("x", 1.0);
    tween->setOnStart(Function([&] { Tween::toPool(tween.get()); }));
    // onStart pools the tween during its own advance, which clears its target. The rest of
    // advanceTime then meets a null target and raises a TypeError.
    EXPECT_THROW(tween->advanceTime(0.5), lang::TypeError);
}

}  // namespace
