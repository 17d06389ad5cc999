#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "AnimationFixtures.h"
#include "engine/animation/DelayedCall.h"
#include "engine/animation/IAnimatable.h"
#include "engine/animation/Juggler.h"
#include "engine/animation/Tween.h"
#include "engine/animation/TweenFunction.h"
#include "engine/core/GameHooks.h"
#include "engine/display/Sprite.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "lang/Error.h"
#include "lang/Function.h"
#include "lang/Number.h"
#include "lang/Value.h"

namespace {

using animtest::Target;
using engine::animation::DelayedCall;
using engine::animation::IAnimatable;
using engine::animation::Juggler;
using engine::animation::Tween;
using engine::animation::TweenFunction;
using engine::events::Event;
using lang::Function;
using lang::Ref;

// An animatable that logs its advances and runs an optional action inside them.
class Probe : public engine::events::EventDispatcher, public IAnimatable {
public:
    Probe(std::string name, std::vector<std::string>& log, bool* destroyed = nullptr)
        : name(std::move(name)), log(log), destroyed(destroyed) {}
    ~Probe() override {
        if (destroyed) *destroyed = true;
    }
    void advanceTime(double time) override {
        log.push_back(name + " " + lang::str(time));
        if (action) action();
    }
    std::string name;
    std::vector<std::string>& log;
    bool* destroyed;
    std::function<void()> action;
};

class LogHooks : public engine::core::GameHooks {
public:
    void log(const lang::String& text) override { lines.push_back(text.str()); }
    std::vector<std::string> lines;
};

class JugglerTest : public animtest::AnimationTest {
protected:
    Ref<Juggler> juggler = lang::make<Juggler>();
    Ref<Target> target = lang::make<Target>();
    std::vector<std::string> log;

    Ref<Probe> probe(std::string name, bool* destroyed = nullptr) { return lang::make<Probe>(std::move(name), log, destroyed); }
    std::vector<std::string> listed() const {
        std::vector<std::string> names;
        for (const auto& e : juggler->objects()) {
            auto* p = dynamic_cast<Probe*>(e.object);
            names.push_back(p ? p->name : e.object ? "?" : "null");
        }
        return names;
    }
};

TEST_F(JugglerTest, AddContainsRemoveAndElapsedTime) {
    auto a = probe("a");
    juggler->advanceTime(0.5);  // empty: still counts
    EXPECT_DOUBLE_EQ(juggler->elapsedTime(), 0.5);
    juggler->add(a);
    juggler->add(a);
    juggler->add(static_cast<IAnimatable*>(nullptr));
    EXPECT_EQ(juggler->objects().size(), 1u);
    EXPECT_TRUE(juggler->contains(a));
    EXPECT_TRUE(a->hasEventListener(Event::REMOVE_FROM_JUGGLER));

    auto stranger = probe("s");
    juggler->remove(a);
    juggler->remove(stranger);  // not listed: only the listener would go
    EXPECT_FALSE(juggler->contains(a));
    EXPECT_FALSE(a->hasEventListener(Event::REMOVE_FROM_JUGGLER));
    EXPECT_EQ(listed(), std::vector<std::string>{"null"});
    juggler->advanceTime(0.25);
    EXPECT_TRUE(juggler->objects().empty());
    EXPECT_TRUE(log.empty());
}

TEST_F(JugglerTest, ChangesDuringAPass) {
    auto a = probe("a"), b = probe("b"), c = probe("c"), late = probe("late");
    juggler->add(a);
    juggler->add(b);
    juggler->add(c);
    a->action = [&] {
        juggler->add(late);  // first advanced next pass, behind the others
        juggler->remove(c);  // not reached yet: skipped in this pass
    };
    juggler->advanceTime(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"a 1", "b 1"}));
    EXPECT_EQ(listed(), (std::vector<std::string>{"a", "b", "late"}));

    log.clear();
    a->action = nullptr;
    b->action = [&] { juggler->remove(a); };  // already advanced: its entry is nulled
    juggler->advanceTime(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"a 1", "b 1", "late 1"}));
    EXPECT_EQ(listed(), (std::vector<std::string>{"null", "b", "late"}));
    juggler->advanceTime(1.0);
    EXPECT_EQ(listed(), (std::vector<std::string>{"b", "late"}));
}

// Objects that lose their last Ref while they are being advanced, and a juggler that loses its own.
TEST_F(JugglerTest, NothingDanglesWhenObjectsOrTheJugglerGoDuringAPass) {
    bool aGone = false, bGone = false;
    {
        auto a = probe("a", &aGone);
        auto b = probe("b", &bGone);
        juggler->add(a);
        juggler->add(b);
        a->action = [&, raw = a.get()] {
            raw->dispatchEventWith(Event::REMOVE_FROM_JUGGLER);
            raw->name = "a-after";  // still alive for the rest of its own call
        };
        b->action = [&] { juggler->purge(); };
    }
    juggler->advanceTime(1.0);
    EXPECT_TRUE(aGone);
    EXPECT_TRUE(bGone);

    auto c = probe("c");
    Juggler* raw = juggler.get();
    raw->add(c);
    c->action = [&] { juggler = nullptr; };  // the test drops the only Ref to the juggler
    raw->advanceTime(1.0);
    EXPECT_EQ(juggler, nullptr);
    // The juggler took its listener off on its way out.
    EXPECT_FALSE(c->hasEventListener(Event::REMOVE_FROM_JUGGLER));
    c->dispatchEventWith(Event::REMOVE_FROM_JUGGLER);
}

TEST_F(JugglerTest, ErrorsFromAnObjectLeaveAValidList) {
    auto a = probe("a"), b = probe("b"), c = probe("c");
    juggler->add(a);
    juggler->add(b);
    juggler->add(c);
    juggler->remove(a);
    b->action = [] { throw std::runtime_error("boom"); };
    EXPECT_THROW(juggler->advanceTime(1.0), std::runtime_error);
    b->action = nullptr;
    juggler->advanceTime(1.0);
    juggler->advanceTime(1.0);
    EXPECT_EQ(listed(), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(log, (std::vector<std::string>{"b 1", "b 1", "c 1", "b 1", "c 1"}));
}

TEST_F(JugglerTest, AFinishedTweenLeavesWhileOthersKeepRunning) {
    auto shortTween = juggler->tween(target, 0.5, {{"x", 10}});
    auto longTween = juggler->tween(target, 2.0, {{"y", 20}});
    auto p = probe("p");
    juggler->add(p);
    for (int i = 0; i < 4; ++i) juggler->advanceTime(0.25);
    EXPECT_DOUBLE_EQ(target->mX, 10.0);
    EXPECT_DOUBLE_EQ(target->mY, 10.0);
    EXPECT_FALSE(juggler->contains(shortTween));
    EXPECT_TRUE(juggler->contains(longTween));
    EXPECT_EQ(juggler->objects().size(), 2u);
    EXPECT_EQ(Tween::poolSize(), 1u);
    for (int i = 0; i < 4; ++i) juggler->advanceTime(0.25);
    EXPECT_DOUBLE_EQ(target->mY, 20.0);
    EXPECT_FALSE(juggler->contains(longTween));
    EXPECT_EQ(Tween::poolSize(), 2u);
    EXPECT_EQ(log.size(), 8u);
    juggler->advanceTime(0.25);  // the slot it left is compacted away in the next pass
    EXPECT_EQ(listed(), std::vector<std::string>{"p"});
}

TEST_F(JugglerTest, TweenFactoryReadsMembersAndTargetPropertiesByName) {
    std::vector<std::string> calls;
    auto tween = juggler->tween(target, 1.0,
                                {{"x", 50},
                                 {"alpha", "not a number"},
                                 {"delay", 0.5},
                                 {"transition", "easeIn"},
                                 {"repeatCount", 2},
                                 {"reverse", true},
                                 {"onRepeat", [&] { calls.push_back("repeat"); }},
                                 {"onComplete", [&](const std::string& a, int b) { calls.push_back(a + lang::str(b)); }},
                                 {"onCompleteArgs", lang::Value::newArray({"done", 3})}});
    EXPECT_DOUBLE_EQ(tween->delay(), 0.5);
    EXPECT_EQ(tween->transition(), "easeIn");
    EXPECT_EQ(tween->repeatCount(), 2);
    EXPECT_TRUE(tween->reverse());
    EXPECT_DOUBLE_EQ(tween->getEndValue("x"), 50.0);
    EXPECT_DOUBLE_EQ(tween->getEndValue("alpha"), 0.0);  // not a number: 0
    EXPECT_TRUE(juggler->containsTweens(target.get()));

    juggler->advanceTime(1.0);  // delay, then half the first cycle
    EXPECT_DOUBLE_EQ(target->mX, 50.0 * 0.125);
    juggler->advanceTime(1.0);  // first cycle ends, the surplus runs backwards
    EXPECT_DOUBLE_EQ(target->mX, 50.0 * 0.125);
    juggler->advanceTime(1.0);
    EXPECT_EQ(calls, (std::vector<std::string>{"repeat", "done3"}));
    EXPECT_DOUBLE_EQ(target->mX, 0.0);
    EXPECT_FALSE(juggler->containsTweens(target.get()));
}

TEST_F(JugglerTest, TweenFactoryErrors) {
    struct Case {
        const char* name;
        lang::Value value;
        const char* message;
    };
    const Case cases[] = {
        {"nothing", 1, "Invalid property: nothing"},
        {"rotation#deg", 1, "Invalid property: rotation#deg"},  // the full key must be a property
        {"transition", "wobble", "Invalid transiton: wobble"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            juggler->tween(target, 1.0, {{"x", 1}, {c.name, c.value}});
            FAIL();
        } catch (const lang::ArgumentError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    EXPECT_THROW(juggler->tween(target, 1.0, {{"totalTime", 3}}), lang::ReferenceError);
    EXPECT_THROW(juggler->tween(target, 1.0, {{"animate", 3}}), lang::ReferenceError);
    EXPECT_THROW(juggler->tween(target, 1.0, {{"onCompleteArgs", 3}}), lang::TypeError);
    EXPECT_THROW(juggler->tween(nullptr, 1.0, {{"x", 3}}), lang::TypeError);  // null reference
    juggler->tween(nullptr, 1.0, {{"delay", 3}});                              // members only: fine
    EXPECT_EQ(juggler->objects().size(), 1u);  // the failed tweens were never added
}

// The completion callback runs after the tween went back to its pool. A tween started from it takes
// that same object again, and must be a fresh, correct tween.
TEST_F(JugglerTest, ATweenStartedFromOnCompleteIsFresh) {
    auto follower = lang::make<Target>();
    std::vector<std::string> calls;
    Tween* first = nullptr;
    Ref<Tween> second;
    first = juggler->tween(target, 0.5,
                           {{"x", 10},
                            {"onComplete",
                             [&] {
                                 calls.push_back("first done");
                                 EXPECT_EQ(Tween::poolSize(), 1u);
                                 second = juggler->tween(follower, 1.0, {{"y", 8},
                                                                         {"onComplete", [&] { calls.push_back("second done"); }}});
                             }}})
                .get();
    juggler->advanceTime(0.75);  // overshoots: the surplus belongs to the finished tween
    EXPECT_EQ(second.get(), first);
    EXPECT_EQ(second->target(), follower);
    EXPECT_DOUBLE_EQ(second->currentTime(), 0.0);
    EXPECT_DOUBLE_EQ(follower->mY, 0.0);  // not advanced in the pass that started it
    EXPECT_TRUE(juggler->contains(second));

    juggler->advanceTime(0.5);
    EXPECT_DOUBLE_EQ(follower->mY, 4.0);
    EXPECT_DOUBLE_EQ(target->mX, 10.0);  // the old target is left alone
    juggler->advanceTime(0.5);
    EXPECT_EQ(calls, (std::vector<std::string>{"first done", "second done"}));
    EXPECT_TRUE(juggler->objects().empty() || juggler->objects()[0].object == nullptr);
    EXPECT_EQ(Tween::poolSize(), 1u);
}

TEST_F(JugglerTest, NextTweenJoinsWhenTheFirstCompletes) {
    auto next = lang::make<Tween>(target, 1.0);
    next->animate("y", 4.0);
    bool inPoolAtComplete = false;
    Ref<Tween> tween = juggler->tween(target, 0.5, {{"x", 1}, {"nextTween", next}});
    tween->setOnComplete(Function([&] { inPoolAtComplete = Tween::poolSize() == 1 && juggler->contains(next); }));
    juggler->advanceTime(0.5);
    EXPECT_TRUE(inPoolAtComplete);
    juggler->advanceTime(0.5);
    EXPECT_DOUBLE_EQ(target->mY, 2.0);
}

// A chain in which every callback starts the next tween: each new tween waits for the next pass,
// the pool hands out one object again and again, and nothing nests.
TEST_F(JugglerTest, LongCallbackChainsReuseOneTween) {
    int completed = 0;
    std::function<void()> startNext = [&] {
        juggler->tween(target, 0.0, {{"x", completed}, {"onComplete", [&] {
                                                            ++completed;
                                                            if (completed < 3000) startNext();
                                                        }}});
    };
    startNext();
    for (int frame = 0; frame < 3100; ++frame) juggler->advanceTime(1.0 / 60.0);
    EXPECT_EQ(completed, 3000);
    EXPECT_DOUBLE_EQ(target->mX, 2999.0);
    EXPECT_EQ(Tween::poolSize(), 1u);
    EXPECT_TRUE(juggler->objects().empty());
}

TEST_F(JugglerTest, RemoveTweensAndContainsTweens) {
    auto other = lang::make<Target>();
    auto t1 = juggler->tween(target, 1.0, {{"x", 1}});
    auto t2 = juggler->tween(target, 1.0, {{"y", 1}});
    auto t3 = juggler->tween(other, 1.0, {{"x", 1}});
    std::vector<double> values;
    Function sink([&](double v) { values.push_back(v); });
    auto fn = lang::make<TweenFunction>(sink, 1.0);
    juggler->add(fn);

    juggler->removeTweens(target.get());
    EXPECT_FALSE(juggler->containsTweens(target.get()));
    EXPECT_TRUE(juggler->containsTweens(other.get()));
    EXPECT_EQ(t1->target(), target);  // neither reset nor pooled
    EXPECT_EQ(Tween::poolSize(), 0u);
    EXPECT_FALSE(juggler->contains(t1));
    EXPECT_FALSE(juggler->contains(t2));

    juggler->removeTweens(sink);
    EXPECT_FALSE(juggler->contains(fn));
    EXPECT_FALSE(fn->hasEventListener(Event::REMOVE_FROM_JUGGLER));
    juggler->advanceTime(0.5);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(juggler->objects().size(), 1u);
    EXPECT_TRUE(juggler->contains(t3));
}

// removeTweens takes its listener off every object it drops, not only off tweens: a function tween
// dropped from a juggler that is then destroyed would otherwise call into the dead juggler when it
// ends somewhere else.
TEST_F(JugglerTest, AnObjectDroppedByRemoveTweensOutlivesItsJuggler) {
    std::vector<double> values;
    Function sink([&](double v) { values.push_back(v); });
    auto fn = lang::make<TweenFunction>(sink, 1.0);
    fn->animate(0.0, 1.0);
    {
        auto scene = lang::make<Juggler>();
        scene->add(fn);
        scene->removeTweens(sink);
    }
    juggler->add(fn);
    juggler->advanceTime(1.0);  // ends: "removeFromJuggler" reaches only the living juggler
    EXPECT_EQ(values, std::vector<double>{1.0});
    EXPECT_FALSE(juggler->contains(fn));
}

// An animatable whose pool the juggler manages, as the sound tween's is: the juggler hands it back
// (droppedByJuggler) when it drops it for good, by its own "removeFromJuggler" or by removeTweens,
// never when it is only removed or purged.
class PooledFade : public engine::events::EventDispatcher, public IAnimatable {
public:
    explicit PooledFade(lang::Object* target) : target(target) {}
    void advanceTime(double) override {}
    lang::Object* animationTarget() const override { return target; }
    void droppedByJuggler() override { ++returned; }
    lang::Object* target;
    int returned = 0;
};

TEST_F(JugglerTest, AnimatablesWithAJugglerManagedPoolGoBackWhenDroppedForGood) {
    auto ended = lang::make<PooledFade>(target.get());
    auto targeted = lang::make<PooledFade>(target.get());
    auto removed = lang::make<PooledFade>(target.get());
    auto purged = lang::make<PooledFade>(nullptr);
    auto tween = juggler->tween(target, 1.0, {{"x", 1}});
    for (auto* fade : {ended.get(), targeted.get(), removed.get()}) juggler->add(fade);

    ended->dispatchEventWith(Event::REMOVE_FROM_JUGGLER);
    EXPECT_EQ(ended->returned, 1);
    EXPECT_FALSE(juggler->contains(ended));

    juggler->remove(removed);
    EXPECT_EQ(removed->returned, 0);
    juggler->removeTweens(target.get());
    EXPECT_EQ(targeted->returned, 1);
    EXPECT_EQ(removed->returned, 0);
    EXPECT_EQ(ended->returned, 1);
    EXPECT_EQ(tween->target(), target);  // a tween is neither reset nor pooled
    EXPECT_EQ(Tween::poolSize(), 0u);

    juggler->add(purged);
    juggler->purge();
    EXPECT_EQ(purged->returned, 0);
    EXPECT_FALSE(juggler->contains(purged));
}

TEST_F(JugglerTest, DelayedAndRepeatedCalls) {
    std::vector<std::string> calls;
    Function record([&](const std::string& s, double n) { calls.push_back(s + lang::str(n)); });
    EXPECT_EQ(juggler->delayCall(Function(), 1.0), nullptr);
    auto once = juggler->delayCall(record, 1.0, "once", 1);
    auto thrice = juggler->repeatCall(record, 0.5, 3, "thrice", 3);
    auto endless = juggler->repeatCall(Function([&] { calls.push_back("tick"); }), 0.5);
    for (int i = 0; i < 4; ++i) juggler->advanceTime(0.5);
    EXPECT_EQ(calls, (std::vector<std::string>{"thrice3", "tick", "once1", "thrice3", "tick", "thrice3", "tick", "tick"}));
    EXPECT_FALSE(juggler->contains(once));
    EXPECT_FALSE(juggler->contains(thrice));
    EXPECT_TRUE(juggler->contains(endless));
    EXPECT_FALSE(endless->isComplete());
    EXPECT_EQ(DelayedCall::poolSize(), 2u);
    EXPECT_EQ(once->callback(), nullptr);  // pooled: nothing kept

    juggler->remove(endless);
    juggler->advanceTime(0.5);
    EXPECT_EQ(calls.size(), 8u);

    // The pool hands the finished calls out again.
    auto reused = juggler->delayCall(record, 0.25, "again", 2);
    EXPECT_TRUE(reused == once || reused == thrice);
    juggler->advanceTime(0.25);
    EXPECT_EQ(calls.back(), "again2");
}

TEST_F(JugglerTest, DebugTweensReport) {
    LogHooks hooks;
    engine::core::GameHooks::install(&hooks);
    auto pooledThing = probe("p");
    juggler->add(pooledThing);
    juggler->tween(target, 1.0, {{"x", 1}});
    auto tween = juggler->tween(target, 1.0, {{"x", 1}});
    juggler->remove(tween);
    juggler->debugTweens();
    engine::core::GameHooks::install(nullptr);
    ASSERT_EQ(hooks.lines.size(), 3u);
    EXPECT_EQ(hooks.lines[0], "[JUGGLER] DebugTweens 3");
    EXPECT_EQ(hooks.lines[1], "[JUGGLER][TWEEN target: [object Target]");
    EXPECT_EQ(hooks.lines[2], "[JUGGLER][TWEEN] [object Probe] false");
}

// A display object that animates itself on the juggler (as the game's movies do) and publishes
// nothing of its own: the in-pool flag comes from DisplayObject.
class PlayingSprite : public engine::display::Sprite, public IAnimatable {
public:
    void advanceTime(double) override {}
};

TEST_F(JugglerTest, DebugTweensWarnsAboutDisplayObjectsInTheirPool) {
    LogHooks hooks;
    engine::core::GameHooks::install(&hooks);
    auto sprite = lang::make<PlayingSprite>();
    juggler->add(sprite);
    juggler->debugTweens();
    sprite->_inPool = true;
    juggler->debugTweens();
    engine::core::GameHooks::install(nullptr);
    EXPECT_EQ(hooks.lines, (std::vector<std::string>{
                               "[JUGGLER] DebugTweens 1", "[JUGGLER][TWEEN] [object PlayingSprite] false",
                               "[JUGGLER] DebugTweens 1", "[JUGGLER][TWEEN] [object PlayingSprite] true",
                               "[WARNING] ############################### tween in pool found! [object PlayingSprite]"}));
}

}  // namespace
