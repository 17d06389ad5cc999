/*
 * Drives TweenFunction, which passes an interpolated number to a callable on each update instead
 * of setting a property. Its rounding, callbacks, delay, easing lookup and disposal are each
 * checked. The fixture's sink records every value delivered, and note builds callbacks that append
 * a label to log, so each test compares sequences.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnimationFixtures.h"
#include "engine/animation/Juggler.h"
#include "engine/animation/TweenFunction.h"
#include "engine/events/Event.h"
#include "lang/Error.h"
#include "lang/Function.h"

namespace {

using engine::animation::Juggler;
using engine::animation::TweenFunction;
using engine::events::Event;
using lang::Function;

class TweenFunctionTest : public animtest::AnimationTest {
protected:
    std::vector<double> values;
    std::vector<std::string> log;
    // Captures this, so every value the tween delivers lands in this fixture's values.
    Function sink = Function([this](double v) { values.push_back(v); });
    Function note(std::string text) {
        return Function([this, text] { log.push_back(text); });
    }
};

TEST_F(TweenFunctionTest, RoundedValuesThenRemovalBeforeOnComplete) {
    auto tween = lang::make<TweenFunction>(sink, 1.0);
    tween->animate(0.0, 10.0);
    tween->setRoundToInt(true);
    tween->setOnStart(note("start"));
    tween->setOnComplete(note("complete"));
    tween->addEventListener(Event::REMOVE_FROM_JUGGLER, note("removeFromJuggler"));
    // Linear quarter steps give 2.5, 5, 7.5 and 10, which rounding turns into 3, 5, 8 and 10, so
    // halves round up.
    for (int i = 0; i < 4; ++i) tween->advanceTime(0.25);
    EXPECT_EQ(values, (std::vector<double>{3.0, 5.0, 8.0, 10.0}));
    // The juggler removal event fires before onComplete for this tween.
    EXPECT_EQ(log, (std::vector<std::string>{"start", "removeFromJuggler", "complete"}));
    EXPECT_TRUE(tween->isComplete());
    tween->advanceTime(0.25);
    EXPECT_EQ(values.size(), 4u);  // ended: nothing more
}

TEST_F(TweenFunctionTest, DelayEasingAndTimes) {
    auto tween = lang::make<TweenFunction>(sink, 2.0, "easeIn");
    tween->animate(0.0, 8.0);
    tween->setDelay(1.0);
    // The first 0.5 s is inside the 1 s delay. The next 1.5 s spends the remaining 0.5 s of delay
    // and 1 s of the 2 s run, giving ratio 0.5; easeIn of that is 0.125, and 0.125 of 8 is 1.
    tween->advanceTime(0.5);
    EXPECT_TRUE(values.empty());
    tween->advanceTime(1.5);
    EXPECT_EQ(values, std::vector<double>{1.0});  // easeIn(0.5) = 0.125

    // A duration below 0.0001, negative included, is raised to 0.0001.
    EXPECT_DOUBLE_EQ(lang::make<TweenFunction>(sink, 0.00005)->totalTime(), 0.0001);
    EXPECT_DOUBLE_EQ(lang::make<TweenFunction>(sink, -1.0)->totalTime(), 0.0001);
    auto orphan = lang::make<TweenFunction>(Function(), 1.0);
    orphan->animate(3.0, 4.0);  // no target: ignored
    // Reset supplies a target and duration. The sink then gets 0 at half time, not 3.5, so the
    // ignored range left nothing behind.
    orphan->reset(sink, 1.0);
    orphan->advanceTime(0.5);
    EXPECT_EQ(values.back(), 0.0);
}

TEST_F(TweenFunctionTest, UnknownEasingFailsAtTheFirstUpdate) {
    auto tween = lang::make<TweenFunction>(sink, 1.0, "wobble");
    tween->setDelay(0.5);
    tween->advanceTime(0.25);
    // The unknown name passes while the tween is still in its delay and fails on the first step
    // that reaches an update.
    EXPECT_THROW(tween->advanceTime(0.5), lang::TypeError);
}

TEST_F(TweenFunctionTest, DisposeTakesItOutOfTheEngineJuggler) {
    Juggler juggler;
    // Dispose removes the tween from the engine juggler set here. That juggler is cleared right
    // after, before the local one goes out of scope.
    Juggler::setEngineJuggler(&juggler);
    auto tween = lang::make<TweenFunction>(sink, 1.0);
    tween->animate(0.0, 1.0);
    juggler.add(tween);
    juggler.advanceTime(0.25);
    tween->dispose();
    Juggler::setEngineJuggler(nullptr);
    EXPECT_FALSE(juggler.contains(tween));
    // Disposal also drops the removal listener the juggler relied on.
    EXPECT_FALSE(tween->hasEventListener(Event::REMOVE_FROM_JUGGLER));
    juggler.advanceTime(0.25);
    EXPECT_TRUE(juggler.objects().empty());
    // Only the one update before dispose reached the sink.
    EXPECT_EQ(values.size(), 1u);
    EXPECT_THROW(tween->advanceTime(0.25), lang::TypeError);  // no target any more
}

}  // namespace
