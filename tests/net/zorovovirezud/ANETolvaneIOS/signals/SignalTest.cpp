// The facade's signals: order, single registration, once-listeners, and changes to the list
// while it is being dispatched.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "lang/Error.h"
#include "lang/Function.h"
#include "net/zorovovirezud/ANETolvaneIOS/signals/GCSignal0.h"
#include "net/zorovovirezud/ANETolvaneIOS/signals/GCSignal1.h"

namespace {

using net::zorovovirezud::ANETolvaneIOS::signals::GCSignal0;
using net::zorovovirezud::ANETolvaneIOS::signals::GCSignal1;

// A fixture that gives each test a fresh signal and an empty call log, so the tests can compare
// the order of calls as a list of names.
class SignalTest : public ::testing::Test {
protected:
    // A listener that records its name when called.
    lang::Function note(const std::string& name) {
        // The lambda holds the name by value, so each returned Function logs its own label no
        // matter which temporary string produced it.
        return lang::Function([this, name] { calls.push_back(name); });
    }

    lang::Ref<GCSignal0> signal = lang::make<GCSignal0>();
    std::vector<std::string> calls;
};

TEST_F(SignalTest, CallsListenersInOrderOfRegistrationAndEachOnce) {
    const lang::Function a = note("a"), b = note("b"), c = note("c");
    signal->add(a);
    signal->add(b);
    signal->add(a);  // already registered: no second entry, no move to the end
    // The listener is already registered as a permanent one, so this call changes nothing: a still
    // runs in both dispatches and the count stays at three.
    signal->addOnce(a);
    signal->add(c);
    signal->dispatch();
    signal->dispatch();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c", "a", "b", "c"}));
    EXPECT_EQ(signal->numListeners(), 3u);
}

TEST_F(SignalTest, AddOnceListenerIsCalledOnFirstDispatchOnly) {
    signal->addOnce(note("once"));
    signal->add(note("always"));
    signal->dispatch();
    signal->dispatch();
    EXPECT_EQ(calls, (std::vector<std::string>{"once", "always", "always"}));
}

// Trace: in the first dispatch, adder registers late, but late does not run until the next
// dispatch. In the second dispatch the list is adder, b, late, and adding late again while it runs
// has no effect.
TEST_F(SignalTest, ListenerAddedDuringDispatchRunsFromTheNextDispatchAfterEarlierOnes) {
    const lang::Function late = note("late");
    signal->add(lang::Function([&] {
        calls.push_back("adder");
        signal->add(late);
    }));
    signal->add(note("b"));
    signal->dispatch();
    EXPECT_EQ(calls, (std::vector<std::string>{"adder", "b"}));
    calls.clear();
    signal->dispatch();
    EXPECT_EQ(calls, (std::vector<std::string>{"adder", "b", "late"}));
}

// Trace: remover removes b before b's turn, so b is skipped even in this dispatch. self removes
// itself but still finishes its call, and d still runs. In the second dispatch only remover and d
// are left.
TEST_F(SignalTest, RemovalsDuringDispatch) {
    const lang::Function b = note("b");
    lang::Function self;
    self = lang::Function([&] {
        calls.push_back("self");
        signal->remove(self);
    });
    signal->add(lang::Function([&] {
        calls.push_back("remover");
        signal->remove(b);
    }));
    signal->add(b);
    signal->add(self);
    signal->add(note("d"));
    signal->dispatch();
    EXPECT_EQ(calls, (std::vector<std::string>{"remover", "self", "d"}));
    calls.clear();
    signal->dispatch();
    EXPECT_EQ(calls, (std::vector<std::string>{"remover", "d"}));
}

// Adding and then removing a listener during one dispatch cancels both changes, so the pending
// listener never joins the list.
TEST_F(SignalTest, ListenerAddedAndRemovedDuringOneDispatchIsNeverCalled) {
    const lang::Function pending = note("pending");
    signal->add(lang::Function([&] {
        signal->add(pending);
        signal->remove(pending);
    }));
    signal->add(note("last"));
    signal->dispatch();
    signal->dispatch();
    EXPECT_EQ(calls, (std::vector<std::string>{"last", "last"}));
    EXPECT_FALSE(signal->has(pending));
}

TEST_F(SignalTest, RemoveAllEmptiesTheSignalAndFormerListenersCanComeBack) {
    signal->removeAll();  // empty: nothing to do
    const lang::Function a = note("a");
    signal->add(a);
    signal->add(note("b"));
    signal->remove(note("never registered"));
    signal->removeAll();
    signal->dispatch();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(signal->numListeners(), 0u);
    signal->add(a);
    signal->dispatch();
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
}

// The first listener logs nothing, so an empty log shows that removeAll during the dispatch also
// skips b, which has not run yet, and drops the listener queued during it.
TEST_F(SignalTest, RemoveAllDuringDispatchAlsoDropsPendingListeners) {
    signal->add(lang::Function([&] {
        signal->add(note("pending"));
        signal->removeAll();
    }));
    signal->add(note("b"));
    signal->dispatch();
    EXPECT_EQ(signal->numListeners(), 0u);
    signal->dispatch();
    EXPECT_TRUE(calls.empty());
}

// Both throwing listeners run and after still runs. Only the lang::Error from thrower reaches the
// caller. The once-listener with its runtime_error is gone by the second dispatch, and the
// listener queued during the failed dispatch, added, now runs after after.
TEST_F(SignalTest, ThrowingListenerStillEndsTheDispatchAndLaterListenersRun) {
    const lang::Function added = note("added");
    signal->add(lang::Function([&] {
        calls.push_back("thrower");
        signal->add(added);
        throw lang::Error("listener failed");
    }));
    signal->addOnce(lang::Function([&] { throw std::runtime_error("second failure"); }));
    signal->add(note("after"));
    try {
        signal->dispatch();
        FAIL() << "the listener's error must reach the caller";
    } catch (const lang::Error& e) {
        EXPECT_EQ(e.message(), "listener failed");  // the first error wins
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"thrower", "after"}));
    // The dispatch was ended: the listener added during it is active, the once-listener gone.
    calls.clear();
    EXPECT_THROW(signal->dispatch(), lang::Error);
    EXPECT_EQ(calls, (std::vector<std::string>{"thrower", "after", "added"}));
}

TEST_F(SignalTest, NestedDispatchOfTheSameSignal) {
    int depth = 0;
    const lang::Function late = note("late");
    signal->add(lang::Function([&] {
        calls.push_back("outer" + std::to_string(depth));
        // The depth check lets the listener dispatch again only once: the inner dispatch logs
        // outer1 and raises depth to 2, so there is no third level.
        if (depth++ == 0) signal->dispatch();
    }));
    signal->add(lang::Function([&] { signal->add(late); }));
    // Trace: during the inner dispatch the second listener queues late, and late joins the list
    // when the inner dispatch ends. The outer dispatch then reaches the second listener (re-adding
    // late changes nothing) and then calls late, which gives outer0, outer1, late.
    signal->dispatch();
    // The inner dispatch ended the dispatching state; the listener added after it joins at once.
    EXPECT_EQ(calls, (std::vector<std::string>{"outer0", "outer1", "late"}));
}

// A one-argument listener receives the dispatched value, while a zero-argument listener on the
// same signal is still called. The type string given at construction comes back unchanged from
// type().
TEST(GCSignal1Test, PassesItsValueAndKeepsItsType) {
    auto signal = lang::make<GCSignal1>("Vector.<GCAchievement>");
    std::vector<lang::Value> seen;
    signal->add(lang::Function([&](const lang::Value& v) { seen.push_back(v); }));
    signal->add(lang::Function([&] { seen.push_back("no parameter"); }));
    signal->dispatch(lang::Value(42));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], lang::Value(42));
    EXPECT_EQ(seen[1], lang::Value("no parameter"));
    EXPECT_EQ(signal->type(), "Vector.<GCAchievement>");
}

// Adding a null Function throws TypeError, while removing one leaves the empty list unchanged.
TEST(SignalNullTest, NullListenerIsATypeError) {
    auto signal = lang::make<GCSignal0>();
    EXPECT_THROW(signal->add(lang::Function()), lang::TypeError);
    signal->remove(lang::Function());  // nothing registered under null: no effect
    EXPECT_EQ(signal->numListeners(), 0u);
}

}  // namespace
