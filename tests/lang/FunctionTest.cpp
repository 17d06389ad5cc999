/*
 * Specifies lang::Function, the callable wrapper: identity and hashing, the declared parameter
 * count, padding and cutting of arguments, conversion of Values into typed parameters and of
 * results back into Values, state shared between copies, and errors on null. Event, NotAnEvent and
 * Listener are minimal Objects used as bound targets and as typed arguments. twice and thrice are
 * plain functions used for comparison by pointer.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "lang/Error.h"
#include "lang/Function.h"

namespace {

using lang::Function;
using lang::Value;

struct Event : lang::Object {
    int id = 0;
};
struct NotAnEvent : lang::Object {};

struct Listener : lang::Object {
    std::vector<int> seen;
    // A null Event pointer is recorded as -1, which is how failed conversions show up below.
    void onEvent(Event* e) { seen.push_back(e ? e->id : -1); }
    void onOther(Event* e) { seen.push_back(e ? 1000 + e->id : -1001); }
    int count() const { return static_cast<int>(seen.size()); }
};

int twice(int x) { return 2 * x; }
int thrice(int x) { return 3 * x; }

TEST(Function, BoundMembersCompareByObjectAndMethod) {
    Listener a, b;
    // Equality and hash of a bound member depend only on the object and the method pointer, not on
    // the separate bind calls.
    Function f = Function::bind(&a, &Listener::onEvent);
    EXPECT_EQ(f, Function::bind(&a, &Listener::onEvent));
    EXPECT_EQ(f.hash(), Function::bind(&a, &Listener::onEvent).hash());
    EXPECT_NE(f, Function::bind(&b, &Listener::onEvent));
    EXPECT_NE(f, Function::bind(&a, &Listener::onOther));
    EXPECT_EQ(Function::bind(&a, &Listener::count), Function::bind(&a, &Listener::count));
    lang::Ref<Listener> held = lang::make<Listener>();
    // Binding through a Ref or through its raw pointer gives the same identity.
    EXPECT_EQ(Function::bind(held, &Listener::onEvent), Function::bind(held.get(), &Listener::onEvent));
}

TEST(Function, LambdasAreDistinctAndCopiesKeepTheirIdentity) {
    auto body = [](int) {};
    Function first = body;
    Function second = body;
    EXPECT_NE(first, second);  // each wrap is a new identity
    Function copy = first;
    EXPECT_EQ(copy, first);
    Function moved = std::move(copy);
    EXPECT_EQ(moved, first);
    // Plain functions compare by pointer, so twice and &twice are equal; a default Function and
    // one built from nullptr are both null and equal.
    EXPECT_EQ(Function(twice), Function(&twice));
    EXPECT_NE(Function(twice), Function(thrice));
    EXPECT_EQ(Function(), Function(nullptr));
    EXPECT_NE(Function(), first);

    // Identity is what a listener list removes by.
    std::unordered_set<Function> listeners{first, Function(twice)};
    // std::unordered_set uses both the hash and equality: the moved copy and a fresh wrap of
    // &twice are found, but a second wrap of the same lambda is not.
    EXPECT_EQ(listeners.count(moved), 1u);
    EXPECT_EQ(listeners.count(second), 0u);
    EXPECT_EQ(listeners.count(Function(&twice)), 1u);
}

TEST(Function, LengthIsTheDeclaredParameterCount) {
    Listener l;
    // length counts declared parameters: 2 for two Value parameters, 1 for a bound onEvent or for
    // twice, and 0 for count, while variadic reports the count it was given.
    EXPECT_EQ(Function().length(), 0);
    EXPECT_EQ(Function([] {}).length(), 0);
    EXPECT_EQ(Function([](Value, Value) {}).length(), 2);
    EXPECT_EQ(Function::bind(&l, &Listener::onEvent).length(), 1);
    EXPECT_EQ(Function::bind(&l, &Listener::count).length(), 0);
    EXPECT_EQ(Function(twice).length(), 1);
    EXPECT_EQ(Function::variadic(1, [](std::span<const Value>) {}).length(), 1);
}

TEST(Function, ArgumentsArePaddedWithNullAndCutToTheArity) {
    std::vector<Value> got;
    Function two = [&](Value a, const Value& b) { got = {a, b}; };
    // With one argument the second parameter gets null; arguments past the arity are dropped.
    two(5);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], Value(5));
    EXPECT_TRUE(got[1].isNull());
    two(5, 6, 7);
    EXPECT_EQ(got[0], Value(5));
    EXPECT_EQ(got[1], Value(6));

    int calls = 0;
    Function none = [&] { ++calls; };
    // A function with no parameters ignores all arguments but still runs once.
    none(1, 2, 3);
    EXPECT_EQ(calls, 1);

    // More parameters than fit the inline buffer.
    Function nine = [&](Value a, Value b, Value c, Value d, Value e, Value f, Value g, Value h, Value i) {
        got = {a, b, c, d, e, f, g, h, i};
    };
    const Value three[] = {1, 2, 3};
    // Three arguments for nine parameters, so the last six arrive as null.
    nine.call(three);
    ASSERT_EQ(got.size(), 9u);
    EXPECT_EQ(got[2], Value(3));
    for (int i = 3; i < 9; ++i) EXPECT_TRUE(got[i].isNull()) << i;

    // Rest parameters see every argument, padded up to the declared count.
    std::size_t seen = 0;
    Function rest = Function::variadic(2, [&](std::span<const Value> args) { seen = args.size(); });
    // The span is padded up to the declared count of 2 but never cut, so four arguments give four.
    rest(1);
    EXPECT_EQ(seen, 2u);
    rest(1, 2, 3, 4);
    EXPECT_EQ(seen, 4u);
}

TEST(Function, TypedParametersConvertLikeTheLanguage) {
    double d = 0;
    std::int32_t i = 0;
    std::uint32_t u = 0;
    bool b = true;
    std::string s = "unset";
    lang::String ns("unset");
    Function f = [&](double pd, std::int32_t pi, std::uint32_t pu, bool pb, const std::string& ps, lang::String pns) {
        d = pd, i = pi, u = pu, b = pb, s = ps, ns = pns;
    };
    // "2.5" parses to 2.5; 4294967297 wraps modulo 2^32 to 1 for int32; -1 becomes 4294967295 for
    // uint32; an empty string is false; 1.5 becomes the text "1.5"; and Value() gives a null
    // lang::String.
    f("2.5", 4294967297.0, -1, "", 1.5, Value());
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(u, 4294967295u);
    EXPECT_FALSE(b);
    EXPECT_EQ(s, "1.5");
    EXPECT_TRUE(ns.isNull());
    f();  // all null
    EXPECT_EQ(d, 0);
    EXPECT_EQ(s, "");  // a null std::string parameter arrives empty
    EXPECT_TRUE(ns.isNull());

    auto event = lang::make<Event>();
    event->id = 9;
    Listener l;
    Function bound = Function::bind(&l, &Listener::onEvent);
    bound(event);
    bound(lang::make<NotAnEvent>());  // not an Event: null
    // A string is not an Object, so it also arrives as a null Event pointer.
    bound("text");
    EXPECT_EQ(l.seen, (std::vector<int>{9, -1, -1}));

    lang::Ref<Event> got;
    Function byRef = [&](const lang::Ref<Event>& e) { got = e; };
    // A const Ref parameter receives the same object that the Value holds.
    byRef(Value(event));
    EXPECT_EQ(got, event);
}

TEST(Function, ResultsComeBackAsValues) {
    Listener l;
    l.seen = {1, 2};
    // Results come back wrapped as Values: the ints from count and twice as numbers, a null
    // lang::String as the null Value, a std::string as a string Value, and a void function's
    // result as null.
    EXPECT_EQ(Function::bind(&l, &Listener::count)(), Value(2));
    EXPECT_EQ(Function(twice)(21), Value(42));
    EXPECT_EQ(Function([](lang::String s) { return s; })(), Value());
    EXPECT_EQ(Function([] { return std::string("x"); })(), Value("x"));
    EXPECT_TRUE(Function([](int) {})(1).isNull());
    auto e = lang::make<Event>();
    // A returned Ref comes back as a Value that as<Event> unwraps to the same object.
    EXPECT_EQ(Function([](lang::Ref<Event> x) { return x; })(e).as<Event>(), e);
}

TEST(Function, StatefulLambdasShareStateAcrossCopies) {
    // The mutable lambda is stored once and its copies share it, so counter() returns 1 and then
    // copy() returns 2.
    Function counter = [n = 0]() mutable { return ++n; };
    Function copy = counter;
    counter();
    EXPECT_EQ(copy(), Value(2));
}

TEST(Function, CallingNullThrowsTheNullReferenceError) {
    Function f;
    EXPECT_FALSE(f);
    EXPECT_TRUE(f.isNull());
    try {
        // Calling a null Function throws TypeError with the null-reference ID.
        f(1);
        FAIL() << "no error";
    } catch (const lang::TypeError& e) {
        EXPECT_EQ(e.errorID(), lang::kNullReferenceErrorId);
    }
    // Binding to a null object is allowed; the call is what throws.
    Function onNull = Function::bind(static_cast<Listener*>(nullptr), &Listener::onEvent);
    EXPECT_THROW(onNull(), lang::TypeError);
}

TEST(Function, SurvivesDroppingItsLastHolderDuringTheCall) {
    std::vector<Function> list;
    int after = 0;
    list.push_back([&] {
        list.clear();  // the only stored copy goes away while running
        after = 1;
    });
    // clear destroys the element that running points to while its body is still running; the call
    // must keep the callable alive so that the assignment after clear still happens.
    Function* running = &list.front();
    running->call({});
    EXPECT_EQ(after, 1);
}

}  // namespace

namespace {

// Only callables convert to Function, so overloads on Function and Value stay unambiguous.
int which(const lang::Function&) { return 1; }
int which(const lang::Value&) { return 2; }

// A lambda picks the Function overload, while a Ref and a Value pick the Value overload; the
// static_asserts check that Function cannot be built from either at all.
TEST(Function, OnlyCallablesConvert) {
    EXPECT_EQ(which([] {}), 1);
    EXPECT_EQ(which(lang::make<Event>()), 2);
    EXPECT_EQ(which(lang::Value(3)), 2);
    static_assert(!std::is_constructible_v<lang::Function, lang::Value>);
    static_assert(!std::is_constructible_v<lang::Function, lang::Ref<Event>>);
}

}  // namespace
