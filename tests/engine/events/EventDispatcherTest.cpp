/*
 * Tests the event dispatcher through its public calls: a listener list per event type that ignores
 * duplicates, calling each listener with as many of (event, data) as it declares, and a running
 * dispatch keeping the list it started with while listeners edit it. It also covers bubbling along
 * bubbleParent links, the stop flags, and the pools that recycle events and bubble chains. Node
 * supplies a parent link, so chains can be built without a display tree. The fixture's recorder
 * listeners append "label@currentTarget" to one shared log, so each test checks delivery order
 * with a single comparison. Pool sizes come from static counters, so the pool checks depend on
 * what the same test dispatched earlier.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "lang/Function.h"
#include "lang/Object.h"
#include "lang/Value.h"

namespace {

using engine::events::Event;
using engine::events::EventDispatcher;
using lang::Function;
using lang::Ref;

// A dispatcher with a parent link, standing in for a display-tree node.
class Node : public EventDispatcher {
public:
    // When destroyed is given it must outlive the node, because the destructor writes true through
    // it; this lets a test see exactly when the last reference goes.
    explicit Node(std::string n, bool* destroyed = nullptr) : name(std::move(n)), destroyedFlag(destroyed) {}
    ~Node() override {
        if (destroyedFlag) *destroyedFlag = true;
    }
    // parent is a non-owning pointer, so each test keeps every parent alive itself; a null parent
    // ends the chain.
    EventDispatcher* bubbleParent() const override { return parent; }

    std::string name;
    Node* parent = nullptr;
    bool* destroyedFlag;
};

// A dispatcher that is not a Node logs as "?" and a null one as "null", so an event with no
// current target shows in the log instead of crashing the listener.
std::string nameOf(EventDispatcher* d) {
    auto* node = dynamic_cast<Node*>(d);
    return node ? node->name : (d ? "?" : "null");
}

class EventDispatcherTest : public ::testing::Test {
protected:
    // A listener that records "<label>@<current target>" in the log.
    Function recorder(const std::string& label) {
        // The lambda captures this, so the Function must not run after the fixture is gone. Tests
        // keep the returned value whenever they add or remove that same listener again.
        return Function([this, label](Event* e) { log.push_back(label + "@" + nameOf(e->currentTarget())); });
    }

    // Shared by every recorder in call order; tests clear it between dispatches so each
    // expectation covers a single dispatch.
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

// Adding a to "x" a second time stores nothing new, so "x" calls a then b only. a also sits in a
// separate list for "y". "z" has no list, and dispatching it calls nothing.
TEST_F(EventDispatcherTest, ListenersRunInRegistrationOrderOncePerType) {
    auto d = lang::make<Node>("d");
    const Function a = recorder("a");
    const Function b = recorder("b");
    d->addEventListener("x", a);
    d->addEventListener("x", b);
    d->addEventListener("x", a);  // already there: no second call
    d->addEventListener("y", a);  // a list per type

    d->dispatchEventWith("x");
    EXPECT_EQ(log, (Log{"a@d", "b@d"}));
    log.clear();
    d->dispatchEventWith("y");
    EXPECT_EQ(log, (Log{"a@d"}));
    log.clear();
    d->dispatchEventWith("z");
    EXPECT_TRUE(log.empty());
}

// One dispatch of an event carrying "payload" reaches four lambdas with zero to three parameters.
// Zero parameters receive nothing, one receives the event, two receive event and data, and three
// receive event, data and a null third.
TEST_F(EventDispatcherTest, ListenersAreCalledByTheirParameterCount) {
    auto d = lang::make<EventDispatcher>();
    int zeroCalls = 0;
    Event* oneGot = nullptr;
    Event* twoGotEvent = nullptr;
    lang::Value twoGotData;
    lang::Value threeGotData;
    lang::Value threeGotThird = lang::Value("not called");
    d->addEventListener("x", Function([&] { ++zeroCalls; }));
    d->addEventListener("x", Function([&](Event* e) { oneGot = e; }));
    d->addEventListener("x", Function([&](Event* e, const lang::Value& data) {
                            twoGotEvent = e;
                            twoGotData = data;
                        }));
    // More than two parameters: still the event and its data; the rest are null.
    d->addEventListener("x", Function([&](Event*, const lang::Value& data, const lang::Value& third) {
                            threeGotData = data;
                            threeGotThird = third;
                        }));

    // Made directly rather than taken from the pool, so the pointer each listener receives can be
    // compared with event.get().
    auto event = lang::make<Event>("x", false, lang::Value("payload"));
    d->dispatchEvent(event.get());
    EXPECT_EQ(zeroCalls, 1);
    EXPECT_EQ(oneGot, event.get());
    EXPECT_EQ(twoGotEvent, event.get());
    EXPECT_EQ(twoGotData.toString(), "payload");
    EXPECT_EQ(threeGotData.toString(), "payload");
    EXPECT_TRUE(threeGotThird.isNull());
}

// The first listener replaces the data with 2.5 before the second runs. seen holding 2.5 and not 1
// shows the data is read again for each listener, not once per dispatch. The second listener takes
// the data as a double converted from the Value.
TEST_F(EventDispatcherTest, DataIsReadWhenEachListenerIsCalled) {
    auto d = lang::make<EventDispatcher>();
    std::vector<double> seen;
    d->addEventListener("x", Function([](Event* e) { e->setData(lang::Value(2.5)); }));
    d->addEventListener("x", Function([&](Event*, double data) { seen.push_back(data); }));
    d->dispatchEventWith("x", false, lang::Value(1));
    EXPECT_EQ(seen, (std::vector<double>{2.5}));
}

// Binding the same object and method twice gives Functions that compare equal. The second add is
// therefore a duplicate (one call), and a freshly bound Function removes the stored one, leaving
// "x" with no listeners.
TEST_F(EventDispatcherTest, BoundMethodsAreTheSameListenerWhenBoundAgain) {
    struct Counter : lang::Object {
        int calls = 0;
        void onEvent(Event*) { ++calls; }
    };
    auto counter = lang::make<Counter>();
    auto d = lang::make<EventDispatcher>();
    d->addEventListener("x", Function::bind(counter.get(), &Counter::onEvent));
    d->addEventListener("x", Function::bind(counter.get(), &Counter::onEvent));
    d->dispatchEventWith("x");
    EXPECT_EQ(counter->calls, 1);
    d->removeEventListener("x", Function::bind(counter.get(), &Counter::onEvent));
    EXPECT_FALSE(d->hasEventListener("x"));
    d->dispatchEventWith("x");
    EXPECT_EQ(counter->calls, 1);
}

// What the first listener does to the list during the first dispatch, and which listeners the
// first and the second dispatch call.
struct MutationCase {
    const char* name;
    // Runs once, from inside listener a during the first dispatch, with the target and the
    // listeners a, c and d to remove or add.
    std::function<void(EventDispatcher&, const Function& a, const Function& c, const Function& d)> action;
    // Expected log of the dispatch in which action runs; second is the expected log of the next
    // dispatch.
    Log first;
    Log second;
};

// gtest uses this overload to print a failing case by its name instead of as raw bytes.
void PrintTo(const MutationCase& c, std::ostream* os) { *os << c.name; }

class ListenerMutationTest : public EventDispatcherTest, public ::testing::WithParamInterface<MutationCase> {};

// Listeners a, b and c are registered in that order, and a runs the case's action only once,
// guarded by acted. Every case expects the first dispatch to log a, b, c whatever the action
// changed, and the second dispatch to show the edited list.
TEST_P(ListenerMutationTest, RunningDispatchCallsTheListenersItStartedWith) {
    const MutationCase& c = GetParam();
    auto target = lang::make<Node>("t");
    bool acted = false;
    Function fa, fc, fd;
    // fa captures itself by reference, so the action can be handed the very listener that is
    // running, for example to remove it.
    fa = Function([&](Event*) {
        log.push_back("a");
        if (!acted) {
            acted = true;
            c.action(*target, fa, fc, fd);
        }
    });
    const Function fb = Function([&] { log.push_back("b"); });
    fc = Function([&] { log.push_back("c"); });
    fd = Function([&] { log.push_back("d"); });
    target->addEventListener("x", fa);
    target->addEventListener("x", fb);
    target->addEventListener("x", fc);

    target->dispatchEventWith("x");
    EXPECT_EQ(log, c.first);
    log.clear();
    target->dispatchEventWith("x");
    EXPECT_EQ(log, c.second);
    fa = nullptr;  // the lambda refers to itself through fa
}

INSTANTIATE_TEST_SUITE_P(
    Mutations, ListenerMutationTest,
    ::testing::Values(
        MutationCase{"RemovesItself", [](EventDispatcher& t, auto& a, auto&, auto&) { t.removeEventListener("x", a); },
                     Log{"a", "b", "c"}, Log{"b", "c"}},
        MutationCase{"RemovesALaterListener",
                     [](EventDispatcher& t, auto&, auto& c, auto&) { t.removeEventListener("x", c); },
                     Log{"a", "b", "c"}, Log{"a", "b"}},
        MutationCase{"AddsAListener",
                     [](EventDispatcher& t, auto&, auto&, auto& d) {
                         // The repeated add of d is a duplicate, so the second dispatch logs d
                         // once, after c.
                         t.addEventListener("x", d);
                         t.addEventListener("x", d);
                     },
                     Log{"a", "b", "c"}, Log{"a", "b", "c", "d"}},
        MutationCase{"RemovesItselfThenAddsALaterOne",
                     [](EventDispatcher& t, auto& a, auto&, auto& d) {
                         // Removing a while it runs still lets b and c run in this dispatch. d
                         // joins the end of the list and is first called in the next dispatch.
                         t.removeEventListener("x", a);
                         t.addEventListener("x", d);
                     },
                     Log{"a", "b", "c"}, Log{"b", "c", "d"}},
        MutationCase{"DropsTheType",
                     [](EventDispatcher& t, auto&, auto&, auto&) { t.removeEventListeners("x"); },
                     Log{"a", "b", "c"}, Log{}},
        MutationCase{"DropsEveryListener",
                     [](EventDispatcher& t, auto&, auto&, auto&) { t.removeEventListeners(); },
                     Log{"a", "b", "c"}, Log{}}),
    [](const ::testing::TestParamInfo<MutationCase>& info) { return std::string(info.param.name); });

TEST_F(EventDispatcherTest, EmptyListStillCountsAsPresentForTheTarget) {
    auto d = lang::make<Node>("d");
    const Function a = recorder("a");
    d->addEventListener("x", a);
    d->removeEventListener("x", a);
    EXPECT_FALSE(d->hasEventListener("x"));

    // The empty entry lets a non-bubbling event through: it gets its target (and keeps it, as
    // there was no earlier one to restore), but no current target since nobody ran.
    auto e = lang::make<Event>("x");
    d->dispatchEvent(e.get());
    EXPECT_EQ(e->target(), d.get());
    EXPECT_EQ(e->currentTarget(), nullptr);

    // Dropping the type removes the entry: now the event is not even targeted.
    d->removeEventListeners("x");
    auto f = lang::make<Event>("x");
    d->dispatchEvent(f.get());
    EXPECT_EQ(f->target(), nullptr);

    // A dispatcher that never had a listener table acts the same way: the event is not targeted.
    auto g = lang::make<Event>("never");
    lang::make<EventDispatcher>()->dispatchEvent(g.get());
    EXPECT_EQ(g->target(), nullptr);
}

TEST_F(EventDispatcherTest, RemoveEventListenersWithAndWithoutType) {
    auto d = lang::make<Node>("d");
    d->addEventListener("x", recorder("x"));
    d->addEventListener("y", recorder("y"));
    d->removeEventListener("x", recorder("other"));  // not registered: nothing changes
    d->removeEventListener("none", recorder("other"));
    EXPECT_TRUE(d->hasEventListener("x"));
    d->removeEventListeners("x");
    EXPECT_FALSE(d->hasEventListener("x"));
    EXPECT_TRUE(d->hasEventListener("y"));
    d->removeEventListeners();
    EXPECT_FALSE(d->hasEventListener("y"));
    d->removeEventListeners("y");  // no table: nothing to do
    // Adding after removeEventListeners() builds a new table, so the dispatcher delivers again and
    // only the new listener runs.
    d->addEventListener("y", recorder("y2"));
    d->dispatchEventWith("y");
    EXPECT_EQ(log, (Log{"y2@d"}));
}

// second->dispatchEvent(e) runs inside first's listener. second's listener sees second as target,
// and once that nested dispatch returns the target is first again. The current target is not
// restored, so it stays second after everything returns.
TEST_F(EventDispatcherTest, RedispatchFromAListenerRestoresTheFirstTarget) {
    auto first = lang::make<Node>("first");
    auto second = lang::make<Node>("second");
    EventDispatcher* targetSeenBySecond = nullptr;
    EventDispatcher* targetAfterRedispatch = nullptr;
    second->addEventListener("x", Function([&](Event* e) { targetSeenBySecond = e->target(); }));
    first->addEventListener("x", Function([&](Event* e) {
                                second->dispatchEvent(e);
                                targetAfterRedispatch = e->target();
                            }));
    auto e = lang::make<Event>("x");
    first->dispatchEvent(e.get());
    EXPECT_EQ(targetSeenBySecond, second.get());
    EXPECT_EQ(targetAfterRedispatch, first.get());
    EXPECT_EQ(e->target(), first.get());
    EXPECT_EQ(e->currentTarget(), second.get());
}

// Both the dispatcher and the event pool reject a null event with lang::Error instead of using it.
TEST_F(EventDispatcherTest, NullEventIsTheNullReferenceError) {
    auto d = lang::make<EventDispatcher>();
    EXPECT_THROW(d->dispatchEvent(nullptr), lang::Error);
    EXPECT_THROW(Event::toPool(nullptr), lang::Error);
}

// The cursor is only stored: setting it triggers nothing here, and nullptr sets it back to null.
TEST_F(EventDispatcherTest, CursorIsPlainStorageNullByDefault) {
    auto d = lang::make<EventDispatcher>();
    EXPECT_TRUE(d->cursor().isNull());
    d->setCursor("button");
    EXPECT_EQ(d->cursor(), "button");
    d->setCursor(nullptr);
    EXPECT_TRUE(d->cursor().isNull());
}

// ---- bubbling ----

class BubblingTest : public EventDispatcherTest {
protected:
    // root <- mid <- leaf, held by the fixture.
    void SetUp() override {
        // The base SetUp runs first. The three nodes are then linked leaf to mid to root by raw
        // parent pointers, and the fixture's Refs keep them alive for the whole test.
        EventDispatcherTest::SetUp();
        root = lang::make<Node>("root");
        mid = lang::make<Node>("mid");
        leaf = lang::make<Node>("leaf");
        mid->parent = root.get();
        leaf->parent = mid.get();
    }
    Ref<Node> root, mid, leaf;
};

// Only root listens. With the bubbling flag the event passes mid and reaches root, keeping leaf as
// its target and reporting root as the current target.
TEST_F(BubblingTest, TravelsThroughListenerlessNodesToTheRoot) {
    EventDispatcher* target = nullptr;
    root->addEventListener("x", Function([&](Event* e) {
                               target = e->target();
                               log.push_back("root@" + nameOf(e->currentTarget()));
                           }));
    leaf->dispatchEventWith("x", true);
    EXPECT_EQ(log, (Log{"root@root"}));
    EXPECT_EQ(target, leaf.get());

    // Without the bubbling flag the event goes nowhere: the leaf has no listener.
    log.clear();
    leaf->dispatchEventWith("x", false);
    EXPECT_TRUE(log.empty());
    // The chain used by the bubbling dispatch went back to the pool, which now holds one.
    EXPECT_EQ(EventDispatcher::bubbleChainPoolSize(), 1u);
}

struct StopCase {
    const char* name;
    // Called by the first leaf listener with the event; it sets one stop flag or none.
    void (*firstLeafListener)(Event*);
    Log expected;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StopFlagTest : public BubblingTest, public ::testing::WithParamInterface<StopCase> {};

// stopPropagation lets the other listeners on the same dispatcher run but stops before the next
// node, so root is cut. stopImmediatePropagation also skips leaf2.
TEST_P(StopFlagTest, StopFlagsCutListenersAndChain) {
    const StopCase& c = GetParam();
    leaf->addEventListener("x", Function([&, c](Event* e) {
                               log.push_back("leaf1");
                               c.firstLeafListener(e);
                           }));
    leaf->addEventListener("x", Function([&] { log.push_back("leaf2"); }));
    root->addEventListener("x", Function([&] { log.push_back("root"); }));
    leaf->dispatchEventWith("x", true);
    EXPECT_EQ(log, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, StopFlagTest,
    ::testing::Values(StopCase{"None", [](Event*) {}, Log{"leaf1", "leaf2", "root"}},
                      StopCase{"StopPropagation", [](Event* e) { e->stopPropagation(); }, Log{"leaf1", "leaf2"}},
                      StopCase{"StopImmediatePropagation", [](Event* e) { e->stopImmediatePropagation(); },
                               Log{"leaf1"}}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// Stop flags set during a dispatch are not cleared when it ends. Sending the same event again
// stops after its first dispatcher, and only reset clears the flags.
TEST_F(BubblingTest, StopFlagsPersistAcrossDispatchesUntilReset) {
    mid->addEventListener("x", Function([&](Event* e) {
                              log.push_back("mid");
                              e->stopPropagation();
                          }));
    root->addEventListener("x", Function([&] { log.push_back("root"); }));
    auto e = lang::make<Event>("x", true);
    leaf->dispatchEvent(e.get());
    EXPECT_EQ(log, (Log{"mid"}));
    // The same event sent on from the root: the earlier stop still cuts after the first dispatcher.
    log.clear();
    auto other = lang::make<Node>("other");
    other->parent = root.get();
    other->addEventListener("x", Function([&] { log.push_back("other"); }));
    other->dispatchEvent(e.get());
    EXPECT_EQ(log, (Log{"other"}));
    // reset with the same type and bubbling flag clears the stop flags, so the event reaches root
    // again.
    e->reset("x", true);
    log.clear();
    other->dispatchEvent(e.get());
    EXPECT_EQ(log, (Log{"other", "root"}));
}

// The chain is read from the parent links before any listener runs. The re-parenting inside the
// leaf's listener therefore changes nothing until the next dispatch, which goes leaf, then
// elsewhere, whose parent is null.
TEST_F(BubblingTest, ChainIsFixedBeforeTheFirstListener) {
    auto elsewhere = lang::make<Node>("elsewhere");
    leaf->addEventListener("x", Function([&] {
                               log.push_back("leaf");
                               leaf->parent = elsewhere.get();  // re-parented mid-dispatch
                           }));
    mid->addEventListener("x", recorder("mid"));
    root->addEventListener("x", recorder("root"));
    elsewhere->addEventListener("x", recorder("elsewhere"));

    leaf->dispatchEventWith("x", true);
    EXPECT_EQ(log, (Log{"leaf", "mid@mid", "root@root"}));
    log.clear();
    leaf->dispatchEventWith("x", true);
    EXPECT_EQ(log, (Log{"leaf", "elsewhere@elsewhere"}));
}

// The leaf's listener drops both the parent link and the last outside Ref to owned, yet owned's
// listener still runs. The chain holds its own reference to each node and releases it after the
// dispatch, which is when the destructor sets midDestroyed.
TEST_F(BubblingTest, ChainKeepsNodesAliveThatAListenerDrops) {
    bool midDestroyed = false;
    auto owned = lang::make<Node>("owned", &midDestroyed);
    owned->parent = root.get();
    leaf->parent = owned.get();
    leaf->addEventListener("x", Function([&] {
                               leaf->parent = nullptr;
                               owned = nullptr;  // the last outside reference to the parent
                           }));
    owned->addEventListener("x", recorder("owned"));
    root->addEventListener("x", recorder("root"));

    leaf->dispatchEventWith("x", true);
    EXPECT_EQ(log, (Log{"owned@owned", "root@root"}));
    EXPECT_TRUE(midDestroyed);  // released with the chain, after the dispatch
    // A count of one shows the chain's reference to root was released as well, leaving only the
    // fixture's.
    EXPECT_EQ(root->refCount(), 1);
}

// "inner" is dispatched from inside the outer listener while the outer chain is still in use, so
// it has to take a chain of its own.
TEST_F(BubblingTest, ChainsArePooledAndNestedDispatchTakesItsOwn) {
    std::vector<std::size_t> spareWhileOuterRuns;
    root->addEventListener("outer", Function([&] {
                               spareWhileOuterRuns.push_back(EventDispatcher::bubbleChainPoolSize());
                               mid->dispatchEventWith("inner", true);
                               log.push_back("outer@root");
                           }));
    root->addEventListener("inner", recorder("inner"));
    leaf->dispatchEventWith("outer", true);
    EXPECT_EQ(log, (Log{"inner@root", "outer@root"}));
    // Both chains went back to the pool after the nested dispatch. The repeat below reuses them
    // and makes no new ones, so the count stays at two.
    EXPECT_EQ(EventDispatcher::bubbleChainPoolSize(), 2u);
    leaf->dispatchEventWith("outer", true);
    EXPECT_EQ(EventDispatcher::bubbleChainPoolSize(), 2u);
    // The outer dispatch holds one chain while the inner one borrows (first time: makes) another.
    EXPECT_EQ(spareWhileOuterRuns, (std::vector<std::size_t>{0, 1}));
    // Events were pooled the same way: two in the pool after nested use.
    EXPECT_EQ(Event::poolSize(), 2u);
}

// The throwing listener ends the dispatch before root runs, and the exception reaches the caller.
// Empty pools afterwards show that neither the chain nor the event in use went back to its pool.
TEST_F(BubblingTest, ListenerExceptionLeavesTheDispatchAtOnce) {
    leaf->addEventListener("x", Function([&] { throw std::runtime_error("boom"); }));
    root->addEventListener("x", recorder("root"));
    EXPECT_THROW(leaf->dispatchEventWith("x", true), std::runtime_error);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(EventDispatcher::bubbleChainPoolSize(), 0u);
    EXPECT_EQ(Event::poolSize(), 0u);
    // Nothing is left broken: the next dispatch works and the root keeps its one owner.
    leaf->removeEventListeners();
    leaf->dispatchEventWith("x", true);
    EXPECT_EQ(log, (Log{"root@root"}));
    EXPECT_EQ(root->refCount(), 1);
}

// With no parent link, the bubbling event is delivered only to the dispatcher itself. The root has
// no listener, so its dispatch calls nothing.
TEST_F(BubblingTest, DispatcherWithoutParentDeliversBubblingEventToItself) {
    auto lone = lang::make<EventDispatcher>();
    int calls = 0;
    lone->addEventListener("x", Function([&] { ++calls; }));
    lone->dispatchEventWith("x", true);
    root->dispatchEventWith("x", true);  // no listener anywhere: goes through, nobody called
    EXPECT_EQ(calls, 1);
}

// ---- pooling ----

TEST_F(EventDispatcherTest, DispatchEventWithReusesOnePooledEvent) {
    // dispatchEventWith takes its event from the pool and returns it afterwards. Two calls
    // therefore hand the listener the same object, each time with the new data and this dispatcher
    // as target.
    auto d = lang::make<EventDispatcher>();
    std::vector<Event*> seen;
    d->addEventListener("x", Function([&](Event* e, const lang::Value& data) {
                            seen.push_back(e);
                            EXPECT_EQ(e->target(), d.get());
                            EXPECT_EQ(data.toInt32(), static_cast<int>(seen.size()));
                        }));
    d->dispatchEventWith("x", false, lang::Value(1));
    d->dispatchEventWith("x", false, lang::Value(2));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(Event::poolSize(), 1u);

    // Nobody listens and it does not bubble: no event is taken or made.
    Event::resetPool();
    d->dispatchEventWith("unheard", false, lang::Value(3));
    EXPECT_EQ(Event::poolSize(), 0u);
}

// toPool stacks events last in, first out. fromPool hands them back reset to the new type,
// bubbling flag and data, with both stop flags cleared, and makes a new event once the pool is
// empty.
TEST_F(EventDispatcherTest, FromPoolReturnsTheLastPooledEventAsNew) {
    auto d = lang::make<EventDispatcher>();
    // Sets a stop flag on first, so the test can see it survive toPool and be cleared by fromPool.
    d->addEventListener("old", Function([](Event* e) { e->stopImmediatePropagation(); }));
    auto first = lang::make<Event>("old", false, lang::Value(7));
    auto second = lang::make<Event>("old");
    d->dispatchEvent(first.get());
    ASSERT_EQ(first->target(), d.get());

    Event::toPool(second.get());
    Event::toPool(first.get());
    // toPool drops the links and the data, but type and stop flags stay until the next reset.
    EXPECT_EQ(first->target(), nullptr);
    EXPECT_EQ(first->currentTarget(), nullptr);
    EXPECT_TRUE(first->data().isNull());
    EXPECT_EQ(first->type(), "old");
    EXPECT_TRUE(first->stopsImmediatePropagation());

    Ref<Event> a = Event::fromPool("new", true, lang::Value("d"));
    EXPECT_EQ(a.get(), first.get());  // last in, first out
    EXPECT_EQ(a->type(), "new");
    EXPECT_TRUE(a->bubbles());
    EXPECT_EQ(a->data().toString(), "d");
    EXPECT_FALSE(a->stopsPropagation());
    EXPECT_FALSE(a->stopsImmediatePropagation());
    EXPECT_EQ(Event::fromPool("n").get(), second.get());
    Ref<Event> fresh = Event::fromPool("n", false, lang::Value(1));
    EXPECT_NE(fresh.get(), first.get());
    EXPECT_NE(fresh.get(), second.get());
    EXPECT_EQ(fresh->data().toInt32(), 1);
    // Both pooled events were handed out and fresh was newly made, so the pool is empty again.
    EXPECT_EQ(Event::poolSize(), 0u);
}

}  // namespace
