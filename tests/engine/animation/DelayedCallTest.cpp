/*
 * Checks DelayedCall both on its own and on a juggler. It covers repeat counts, the time left over
 * when one advance spans several intervals, the minimum delay, endless repeats, complete(),
 * argument passing and reuse of pooled calls. The note helper turns each callback into a recorded
 * string, so the order of calls and of the removeFromJuggler event can be compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnimationFixtures.h"
#include "engine/animation/DelayedCall.h"
#include "engine/animation/Juggler.h"
#include "engine/events/Event.h"
#include "lang/Error.h"
#include "lang/Function.h"
#include "lang/Number.h"
#include "lang/Value.h"

namespace {

using engine::animation::DelayedCall;
using engine::animation::Juggler;
using engine::events::Event;
using lang::Function;

class DelayedCallTest : public animtest::AnimationTest {
protected:
    std::vector<std::string> log;
    Function note(std::string text) {
        return Function([this, text] { log.push_back(text); });
    }
};

TEST_F(DelayedCallTest, RepeatCountsAndIntervalsInOneAdvance) {
    auto call = lang::make<DelayedCall>(note("call"), 1.0);
    call->setRepeatCount(3);
    call->addEventListener(Event::REMOVE_FROM_JUGGLER, note("removeFromJuggler"));
    // With a delay of 1 and a repeat count of 3, advancing 2.5 seconds fires at 1 and at 2,
    // leaving 0.5 on the clock and 1 repeat to go.
    call->advanceTime(2.5);
    EXPECT_EQ(log, (std::vector<std::string>{"call", "call"}));
    EXPECT_DOUBLE_EQ(call->currentTime(), 0.5);
    EXPECT_EQ(call->repeatCount(), 1);
    call->advanceTime(0.5);
    // The last call's removeFromJuggler event is heard before the call itself runs.
    EXPECT_EQ(log, (std::vector<std::string>{"call", "call", "removeFromJuggler", "call"}));
    EXPECT_TRUE(call->isComplete());
    call->advanceTime(5.0);  // complete: nothing more
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(DelayedCallTest, ZeroDelayEndlessRepeatsAndComplete) {
    auto quick = lang::make<DelayedCall>(note("quick"), 0.0);
    // A zero delay is raised to 0.0001, so half of that does not fire, and the next 0.0001 does.
    EXPECT_DOUBLE_EQ(quick->totalTime(), 0.0001);
    quick->advanceTime(0.00005);
    EXPECT_TRUE(log.empty());
    quick->advanceTime(0.0001);
    EXPECT_EQ(log, std::vector<std::string>{"quick"});

    log.clear();
    auto endless = lang::make<DelayedCall>(note("tick"), 1.0);
    endless->setRepeatCount(0);
    for (int i = 0; i < 5; ++i) endless->advanceTime(1.0);
    EXPECT_EQ(log.size(), 5u);
    EXPECT_FALSE(endless->isComplete());

    log.clear();
    auto slow = lang::make<DelayedCall>(note("now"), 5.0);
    slow->addEventListener(Event::REMOVE_FROM_JUGGLER, note("removeFromJuggler"));
    slow->complete();
    EXPECT_EQ(log, (std::vector<std::string>{"removeFromJuggler", "now"}));
    slow->complete();
    EXPECT_EQ(log.size(), 2u);
}

// A short interval and a long frame: one call per interval, in a loop rather than nested calls.
TEST_F(DelayedCallTest, ThousandsOfIntervalsInOneAdvance) {
    int calls = 0;
    auto call = lang::make<DelayedCall>(Function([&] { ++calls; }), 0.0001);
    call->setRepeatCount(0);
    call->advanceTime(5.0);
    // 5.0 / 0.0001 is 50000 intervals; the tolerance of 2 allows for floating-point rounding of
    // the accumulated time.
    EXPECT_NEAR(calls, 50000, 2);
}

TEST_F(DelayedCallTest, ArgumentsAndNullCallback) {
    std::vector<std::string> got;
    auto call = lang::make<DelayedCall>(Function([&](const std::string& a, double b, const lang::Value& c) {
                                            got = {a, lang::str(b), c.toString()};
                                        }),
                                        1.0, lang::Value::newArray({"a", 2.5}).array());
    // The argument array has two entries for three parameters, so the third parameter arrives as
    // null.
    call->advanceTime(1.0);
    EXPECT_EQ(got, (std::vector<std::string>{"a", "2.5", "null"}));

    auto broken = lang::make<DelayedCall>(Function(), 1.0);
    broken->advanceTime(0.5);
    // A null callback fails only when the delay runs out, not when it is created or half advanced.
    EXPECT_THROW(broken->advanceTime(0.5), lang::TypeError);
}

// The last call runs after the delayed call went back to its pool; a delayed call started from it
// takes the same object and must run as a new one.
TEST_F(DelayedCallTest, ACallStartedFromTheLastCallIsFresh) {
    Juggler juggler;
    int rounds = 0;
    std::function<void()> again = [&] {
        ++rounds;
        if (rounds < 1000) juggler.delayCall(Function([&] { again(); }), 0.0);
    };
    auto first = juggler.delayCall(Function([&] { again(); }), 0.0);
    // Each zero delay of 0.0001 ends within one 0.001 pass, so 1100 passes cover the 1000 rounds,
    // and the pool ends with a single call in it.
    for (int i = 0; i < 1100; ++i) juggler.advanceTime(0.001);
    EXPECT_EQ(rounds, 1000);
    EXPECT_EQ(DelayedCall::poolSize(), 1u);
    EXPECT_TRUE(juggler.objects().empty());
}

}  // namespace
