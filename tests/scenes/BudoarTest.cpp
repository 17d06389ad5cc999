// The boudoir played on the synthetic level set: the chain from the gnome caught to the lift, the
// rod carried between the hook and the skull (and the wheel that waits for it), the key carried
// into the wheel, the television, and the trilobite's touch spot that rides in the trilobite.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Assets.h"
#include "core/Global.h"
#include "engine/core/Engine.h"
#include "engine/events/TouchPhase.h"
#include "engine/events/TouchProcessor.h"
#include "Kelpmoor2.h"
#include "States.h"
#include "scenes/Budoar.h"
#include "support/Playthrough.h"

namespace {

using host::geom::Point;

class BudoarPlay : public km2test::Playthrough {
protected:
    scenes::Budoar& budoar() { return *scene<scenes::Budoar>(); }

    // One finger's event, then a frame.
    void finger(std::int32_t id, const char* phase, const Point& at) {
        engine::core::Engine* engine = engine::core::Engine::current();
        ASSERT_TRUE(engine && engine->touchProcessor());
        engine->touchProcessor()->enqueue(id, phase, at.x, at.y);
        runtime.runFrames(1);
    }
    // Puts a finger down on the sensor's centre and holds it until the lifted item has risen.
    Point lift(std::int32_t id, const std::string& sensor) {
        const Point at = centreOf(sensor);
        finger(id, engine::events::TouchPhase::BEGAN, at);
        advance(0.6);
        return at;
    }
    // The carried item's rise above the finger (its picture's y in the drag container), or 0.
    double rise() {
        auto* item = dynamic_cast<engine::display::DisplayObjectContainer*>(budoar().getChildByName(carried()));
        return item && item->numChildren() > 0 ? item->getChildAt(0)->y() : 0;
    }
    std::string carried() {
        for (const char* name : {"Burt", "Klic"}) {
            if (budoar().getChildByName(name)) return name;
        }
        return "";
    }
    // Moves the finger so that the carried item's drop point (the finger moved dx to the right
    // and raised by the item) lies on the centre of `target`, and lifts it there.
    void dropOn(std::int32_t id, const Point& from, const std::string& target, double dx = 0) {
        const Point c = centreOf(target);
        const Point to(c.x - dx, c.y - rise());
        for (int i = 1; i <= 6; ++i) {
            const double t = i / 6.0;
            finger(id, engine::events::TouchPhase::MOVED, Point(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
        }
        finger(id, engine::events::TouchPhase::ENDED, to);
    }
    // Carries the item that a finger lifts on `from` to `target`.
    void carry(const std::string& from, const std::string& target, double dx = 0) {
        const Point at = lift(41, from);
        ASSERT_FALSE(carried().empty()) << "nothing lifted on " << from << "\n" << dump();
        dropOn(41, at, target, dx);
    }
    void toCaught() {
        boot("Budoar", "Strojovna");
        ASSERT_TRUE(scene<scenes::Budoar>());
        ASSERT_TRUE(until("SkretLapeny")) << dump();
    }
    std::vector<std::string> voice() { return calls("rekniNevim"); }
};

TEST_F(BudoarPlay, MainPathFromTheCatchToTheLift) {
    boot("Budoar", "Strojovna");
    ASSERT_TRUE(scene<scenes::Budoar>());
    EXPECT_EQ(enabledSensors(), (std::vector<std::string>{"Stonek1", "Stonek2", "Stonek3"}));
    EXPECT_TRUE(heard(R"(playAtmoLoop("Budoar/Budoar", 1, 3))")) << dump();
    EXPECT_EQ(calls("addAchievement"), std::vector<std::string>{R"(addAchievement("Budoar"))"});
    EXPECT_EQ(calls("focusTo").size(), 1u) << dump();
    EXPECT_EQ(calls("zatmeni"), std::vector<std::string>{"zatmeni(false, 1.5, null, null, false)"})
        << "the base fade from black only";
    EXPECT_FALSE(scenes::Scene::_layerBoky->parent()) << "no side bars";
    EXPECT_EQ(game::States::resumeLevel, 6);

    // The trilobite's carrier places it after the set-up: the spot rides in it and is on.
    advance(0.2);
    ASSERT_TRUE(budoar().animTrilobit);
    EXPECT_EQ(budoar().sensorTrilobit->parent(), budoar().animTrilobit.get());
    EXPECT_TRUE(enabled("Trilobit"));

    ASSERT_TRUE(until("SkretLapeny")) << dump();
    EXPECT_EQ(frameOf(budoar().animBoss), 3);
    for (const char* name : {"TV", "Burt1", "Lebka", "Vetrak", "Hacek"}) EXPECT_TRUE(enabled(name)) << name;
    EXPECT_FALSE(enabled("Burt2"));

    // The rod from the hook to the skull.
    clearRecords();
    const Point at = lift(41, "Hacek");
    EXPECT_FALSE(budoar().animBurt->visible()) << "the rod is in the hand";
    EXPECT_EQ(carried(), "Burt");
    EXPECT_TRUE(heard(R"(playSound("Budoar/TycVzani", 1))")) << dump();
    dropOn(41, at, "Lebka");
    EXPECT_EQ(carried(), "");
    EXPECT_TRUE(budoar().animBurt->visible());
    EXPECT_EQ(frameOf(budoar().animBurt), 2);
    EXPECT_FALSE(enabled("Burt1"));
    EXPECT_TRUE(enabled("Burt2"));
    EXPECT_TRUE(heard(R"(playSound("Budoar/TycPolozeni", 1))")) << dump();
    EXPECT_EQ(voice(), std::vector<std::string>{}) << dump();
    EXPECT_TRUE(budoar().zoomEnabled()) << "the camera is the player's again";

    // The wheel settles with the rod at the skull and the boss spits the gnome out.
    ASSERT_TRUE(until("PesKoloCeka")) << dump();
    EXPECT_EQ(frameOf(budoar().animKolo), 3);
    ASSERT_TRUE(budoar().bossAction());
    EXPECT_TRUE(budoar().bossAction()->isPlaying());
    ASSERT_TRUE(until("SkretVyplivly")) << dump();
    EXPECT_EQ(frameOf(budoar().animBoss), 2);
    EXPECT_FALSE(enabled("Kreslo"));
    ASSERT_TRUE(until("SkretVolny")) << dump();
    for (const char* name : {"Kreslo", "Kolo", "TV"}) EXPECT_TRUE(enabled(name)) << name;

    // The armchair: everything off but the stems and the trilobite; the key lands.
    tap("Kreslo");
    EXPECT_EQ(frameOf(budoar().animBoss), 6);
    EXPECT_EQ(enabledSensors(), (std::vector<std::string>{"Stonek1", "Stonek2", "Stonek3", "Trilobit"}));
    ASSERT_TRUE(until("KlicZem")) << dump();
    ASSERT_TRUE(budoar().animKlic);
    EXPECT_EQ(frameOf(budoar().animKlic), 1);
    for (const char* name : {"Kolo", "Klic", "TV"}) EXPECT_TRUE(enabled(name)) << name;

    // The key into the wheel (its drop point 10 to the right of the finger, raised by the key).
    clearRecords();
    carry("Klic", "Kolo", 10);
    EXPECT_EQ(carried(), "");
    EXPECT_TRUE(budoar().animKlic->isPlaying());
    EXPECT_EQ(enabledSensors(), (std::vector<std::string>{"TV", "Stonek1", "Stonek2", "Stonek3", "Trilobit"}));
    EXPECT_TRUE(budoar().bossAction()->isPlaying());
    EXPECT_EQ(voice(), std::vector<std::string>{}) << dump();

    ASSERT_TRUE(until("Odemcel")) << dump();
    EXPECT_TRUE(budoar().bOdemcel);
    EXPECT_EQ(frameOf(budoar().animKolo), 5);
    ASSERT_TRUE(until("PesKoloCeka")) << dump();
    EXPECT_EQ(frameOf(budoar().animKolo), 7);
    ASSERT_TRUE(until("PsikVen")) << dump();
    ASSERT_TRUE(until("UVytahu")) << dump();
    EXPECT_TRUE(enabled("Vytah"));
    EXPECT_TRUE(enabled("VytahBtn"));

    tap("VytahBtn");
    EXPECT_EQ(frameOf(budoar().animVytahBtn), 1);
    EXPECT_TRUE(budoar().animVytah->isPlaying());
    EXPECT_FALSE(enabled("Vytah"));
    EXPECT_FALSE(enabled("VytahBtn"));

    ASSERT_TRUE(until("Odchod")) << dump();
    EXPECT_EQ(calls("zatmeni").back(), R"(zatmeni(true, 1.4, "Poklop", "Budoar", true))");
    ASSERT_TRUE(untilScene("Poklop")) << dump();
    EXPECT_TRUE(heard(R"(startScene("Poklop", "Budoar"))")) << dump();
}

TEST_F(BudoarPlay, AMenuLoadSetsUpTheSameRoom) {
    // The room does not read where the gnome comes from.
    boot("Budoar", "Logo");
    ASSERT_TRUE(scene<scenes::Budoar>());
    EXPECT_EQ(enabledSensors(), (std::vector<std::string>{"Stonek1", "Stonek2", "Stonek3"}));
    EXPECT_EQ(frameOf(budoar().animBurt), 1);
    EXPECT_TRUE(budoar().animBurt->visible());
    EXPECT_EQ(frameOf(budoar().animBoss), 1);
    // The stems answer from the start (once the fade from black no longer covers the room).
    fadeEnd();
    tap("Stonek2");
    EXPECT_TRUE(budoar().animStonek2->isPlaying());
    EXPECT_FALSE(budoar().animStonek1->isPlaying());
    ASSERT_TRUE(until("SkretLapeny")) << dump();
}

TEST_F(BudoarPlay, TheRodCannotBeTakenWhileTheBossSwingsTheGnome) {
    toCaught();
    if (HasFatalFailure()) return;
    struct Case {
        int actionFrame;
        bool lifts;
    };
    for (const Case& c : {Case{40, true}, Case{41, false}, Case{131, false}, Case{132, true}}) {
        SCOPED_TRACE(c.actionFrame);
        budoar().bossAction()->gotoAndStop(c.actionFrame);
        clearRecords();
        const Point at = lift(51, "Burt1");
        EXPECT_EQ(carried() == "Burt", c.lifts) << dump();
        EXPECT_EQ(voice(), c.lifts ? std::vector<std::string>{} : std::vector<std::string>{"rekniNevim(0)"});
        EXPECT_EQ(budoar().animBurt->visible(), !c.lifts);
        dropOn(51, at, "Hacek");
        EXPECT_TRUE(budoar().animBurt->visible());
        EXPECT_EQ(frameOf(budoar().animBurt), 1);
        advance(0.6);  // past the voice lock
    }
}

TEST_F(BudoarPlay, RodDropsOnTheOtherPlaceOnAnotherSpotAndBack) {
    toCaught();
    if (HasFatalFailure()) return;
    budoar().bossAction()->gotoAndStop(1);

    // Pressing the skull while the rod hangs at the hook: the gnome does not know.
    clearRecords();
    tap("Lebka");
    EXPECT_EQ(voice(), std::vector<std::string>{"rekniNevim(1)"});
    EXPECT_EQ(carried(), "");
    advance(0.6);

    // Over the fan (another sensor): no, and the rod goes back to the hook.
    clearRecords();
    carry("Hacek", "Vetrak");
    EXPECT_EQ(voice(), std::vector<std::string>{"rekniNevim(0)"}) << dump();
    EXPECT_EQ(frameOf(budoar().animBurt), 1);
    EXPECT_TRUE(budoar().animBurt->visible());
    EXPECT_TRUE(enabled("Burt1"));
    EXPECT_TRUE(heard(R"(playSound("Budoar/TycPolozeni", 1))")) << dump();
    advance(0.6);

    // To the skull and back onto the hook's own place.
    carry("Burt1", "Lebka");
    EXPECT_EQ(frameOf(budoar().animBurt), 2);
    EXPECT_TRUE(enabled("Burt2"));
    advance(0.6);
    clearRecords();
    carry("Burt2", "Hacek");
    EXPECT_EQ(frameOf(budoar().animBurt), 1);
    EXPECT_TRUE(enabled("Burt1"));
    EXPECT_FALSE(enabled("Burt2"));
    EXPECT_EQ(voice(), std::vector<std::string>{}) << dump();
    EXPECT_EQ(calls("playSound"), (std::vector<std::string>{R"(playSound("Budoar/TycVzani", 1))",
                                                           R"(playSound("Budoar/TycPolozeni", 1))"}));
}

TEST_F(BudoarPlay, AWheelThatWaitedForTheCarriedRodSettlesWhereItIsPut) {
    toCaught();
    if (HasFatalFailure()) return;
    budoar().bossAction()->gotoAndStop(1);
    const Point at = lift(61, "Hacek");
    ASSERT_TRUE(until("PesKoloCeka")) << dump();
    EXPECT_TRUE(budoar().bPesKoloCeka);
    display::TimelineMovie* loop = dynamic_cast<display::TimelineMovie*>(budoar().animKolo->getChildAt(0));
    ASSERT_TRUE(loop);
    EXPECT_FALSE(loop->isPlaying()) << "the wheel's loop waits for the rod";
    dropOn(61, at, "Burt1");
    EXPECT_FALSE(budoar().bPesKoloCeka);
    EXPECT_EQ(frameOf(budoar().animKolo), 6);
    EXPECT_EQ(frameOf(budoar().animBoss), 3) << "at the hook the boss holds on";
}

TEST_F(BudoarPlay, ASecondFingerNeitherLiftsNorDropsTheRod) {
    toCaught();
    if (HasFatalFailure()) return;
    budoar().bossAction()->gotoAndStop(1);
    clearRecords();
    const Point at = lift(71, "Hacek");
    ASSERT_EQ(carried(), "Burt");

    // A second finger taps the skull and the hook: the rod stays in the first hand.
    for (const char* spot : {"Lebka", "Burt1"}) {
        const Point p = centreOf(spot);
        finger(72, engine::events::TouchPhase::BEGAN, p);
        finger(72, engine::events::TouchPhase::ENDED, p);
        EXPECT_EQ(carried(), "Burt") << spot;
        EXPECT_FALSE(budoar().animBurt->visible()) << spot;
    }
    EXPECT_EQ(calls("playSound"), std::vector<std::string>{R"(playSound("Budoar/TycVzani", 1))"}) << dump();

    dropOn(71, at, "Lebka");
    EXPECT_EQ(frameOf(budoar().animBurt), 2);
    EXPECT_TRUE(budoar().animBurt->visible());
}

TEST_F(BudoarPlay, TheKeyGoesBackWhenItMissesTheWheel) {
    toCaught();
    if (HasFatalFailure()) return;
    budoar().bossAction()->gotoAndStop(1);
    carry("Hacek", "Lebka");
    ASSERT_TRUE(until("SkretVolny")) << dump();
    tap("Kreslo");
    ASSERT_TRUE(until("KlicZem")) << dump();

    // Back onto its own spot: silently.
    clearRecords();
    Point at = lift(81, "Klic");
    EXPECT_EQ(frameOf(budoar().animKlic), 2);
    EXPECT_TRUE(enabled("Kolo"));
    dropOn(81, at, "Klic", 10);
    EXPECT_EQ(frameOf(budoar().animKlic), 1);
    EXPECT_EQ(voice(), std::vector<std::string>{}) << dump();
    EXPECT_EQ(carried(), "");

    // Onto the television: no.
    carry("Klic", "TV", 10);
    EXPECT_EQ(frameOf(budoar().animKlic), 1);
    EXPECT_EQ(voice(), std::vector<std::string>{"rekniNevim(0)"}) << dump();
    EXPECT_FALSE(budoar().bOdemcel);
}

TEST_F(BudoarPlay, TelevisionTaps) {
    toCaught();
    if (HasFatalFailure()) return;
    auto& b = budoar();
    // Watching the television: his.
    b.animBoss->gotoAndStop(4);
    b.bossAction()->gotoAndStop(1);
    b.animTV->gotoAndStop(2);
    tap("TV");
    EXPECT_EQ(frameOf(b.animTV), 2);
    // Detuned: tuning.
    b.animBoss->gotoAndStop(3);
    tap("TV");
    EXPECT_EQ(frameOf(b.animTV), 3);
    // Tuned: the tuning movie runs.
    b.animTV->gotoAndStop(1);
    tap("TV");
    auto* tuning = dynamic_cast<display::TimelineMovie*>(b.animTV->getChildAt(0));
    ASSERT_TRUE(tuning);
    EXPECT_TRUE(tuning->isPlaying());

    // "TestTV" on the tuning set plays the alien's wonder; "TestTlac" after a button press sends
    // the boss to the button instead.
    clearRecords();
    b.animTV->gotoAndStop(3);
    b.onAnimLabel(nullptr, "TestTV");
    EXPECT_TRUE(heard(R"(playSound("Budoar/UfonSeDivi2E45", 1))")) << dump();
    b.bPustit = true;
    b.onAnimLabel(nullptr, "TestTlac");
    EXPECT_FALSE(b.bPustit);
    EXPECT_EQ(frameOf(b.animBoss), 5);
}

TEST_F(BudoarPlay, AtTheSetTheBossLetsTheTelevisionBeTunedOnlyFromHisActionsFrame110) {
    toCaught();
    if (HasFatalFailure()) return;
    auto& b = budoar();
    // Either side of the limit, the boss at the set and the television detuned.
    for (const int actionFrame : {109, 110}) {
        SCOPED_TRACE(actionFrame);
        b.animBoss->gotoAndStop(4);
        b.animTV->gotoAndStop(2);
        ASSERT_TRUE(b.bossAction());
        b.bossAction()->gotoAndStop(actionFrame);
        ASSERT_EQ(b.bossAction()->currentFrame(), actionFrame) << "the boss's action is too short";
        tap("TV");
        EXPECT_EQ(frameOf(b.animTV), actionFrame < 110 ? 2 : 3);
    }

    // As the room plays it: the boss looks at the detuned set and walks over ("TestTlac" without a
    // press); taps are ignored until his action has reached frame 110, while he is still there.
    b.animBoss->gotoAndStop(3);
    b.animTV->gotoAndStop(2);
    ASSERT_TRUE(until("TestTlac")) << dump();
    ASSERT_EQ(frameOf(b.animBoss), 4);
    tap("TV");
    EXPECT_EQ(frameOf(b.animTV), 2);
    for (int i = 0; i < 600 && b.bossAction() && b.bossAction()->currentFrame() < 110; ++i) advance(1.0 / 60);
    ASSERT_EQ(frameOf(b.animBoss), 4) << "the boss left the set before his action reached frame 110";
    ASSERT_TRUE(b.bossAction());
    EXPECT_GE(b.bossAction()->currentFrame(), 110);
    tap("TV");
    EXPECT_EQ(frameOf(b.animTV), 3);
    ASSERT_TRUE(until("BossOdTv")) << dump();
    EXPECT_EQ(frameOf(b.animBoss), 3);
}

TEST_F(BudoarPlay, TheButtonSendsTheBossToItAtHisNextLook) {
    toCaught();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(until("Tlac1")) << dump();
    ASSERT_TRUE(enabled("Tlacitko"));
    tap("Tlacitko");
    EXPECT_TRUE(budoar().bPustit);
    EXPECT_TRUE(budoar().animCudl->isPlaying());
    ASSERT_TRUE(until("TestTlac")) << dump();
    EXPECT_FALSE(budoar().bPustit);
    EXPECT_EQ(frameOf(budoar().animBoss), 5);
    ASSERT_TRUE(until("BossOdTv")) << dump();
    EXPECT_EQ(frameOf(budoar().animBoss), 3);
}

// A level may place the trilobite while the room itself is being built, before the sensors
// exist: the spot must still end up in the trilobite, not in the room's top-left corner.
class EarlyTrilobiteBudoar : public scenes::Budoar {
public:
    void onAddNamedObject(engine::display::DisplayObject* object) override {
        if (object && object->name() == "Cudl" && !placed) {
            placed = true;
            auto* carrier = dynamic_cast<display::TimelineMovie*>(object);
            if (!carrier) return Budoar::onAddNamedObject(object);
            lang::Ref<engine::display::DisplayObject> trilobite = core::Assets::getTimelineObject("Trilobit", false);
            trilobite->setName("Trilobit");
            trilobite->setX(1520);
            trilobite->setY(300);
            carrier->addChild(trilobite);
            Budoar::onAddNamedObject(object);
            Budoar::onAddNamedObject(trilobite.get());
            return;
        }
        Budoar::onAddNamedObject(object);
    }
    bool placed = false;
};

TEST_F(BudoarPlay, TheTrilobiteSpotRidesInTheTrilobiteHoweverEarlyItIsPlaced) {
    game::Kelpmoor2::registerScene("Budoar", [] { return lang::Ref<scenes::Scene>(lang::make<EarlyTrilobiteBudoar>()); });
    boot("Budoar", "Strojovna");
    auto* b = scene<EarlyTrilobiteBudoar>();
    ASSERT_TRUE(b && b->placed);
    fadeEnd();
    ASSERT_TRUE(b->animTrilobit);
    EXPECT_EQ(b->sensorTrilobit->parent(), b->animTrilobit.get());
    EXPECT_TRUE(enabled("Trilobit"));
    clearRecords();
    tap("Trilobit");
    EXPECT_EQ(b->animTrilobit->currentFrame(), 2);
    EXPECT_EQ(b->sensorTrilobit->parent(), b->animTrilobit.get()) << "back on top after the press";
    EXPECT_TRUE(heard(R"(playSound("Budoar/Trilobit", 1))")) << dump();
}

TEST_F(BudoarPlay, TheTrilobiteSpotWaitsOutsideTheRoomUntilTheTrilobiteComes) {
    boot("Budoar", "Strojovna");
    ASSERT_TRUE(scene<scenes::Budoar>());
    auto& b = budoar();
    b.onAnimLabel(nullptr, "Trilobit0");
    EXPECT_FALSE(b.animTrilobit);
    EXPECT_FALSE(b.sensorTrilobit->parent()) << "no spot left where the trilobite was";
    b.onAnimLabel(nullptr, "Trilobit2");
    EXPECT_FALSE(b.sensorTrilobit->parent()) << "no trilobite to ride in";
}

TEST_F(BudoarPlay, LeavingWhileTheRodIsCarried) {
    toCaught();
    if (HasFatalFailure()) return;
    budoar().bossAction()->gotoAndStop(1);
    const Point at = lift(91, "Hacek");
    ASSERT_EQ(carried(), "Burt");
    lang::Ref<scenes::Budoar> gone(scene<scenes::Budoar>());
    core::Global::instance().loadScene("Poklop");
    EXPECT_FALSE(gone->_layerScene);
    ASSERT_TRUE(untilScene("Poklop"));
    clearRecords();
    finger(91, engine::events::TouchPhase::ENDED, at);
    advance(2.0);
    EXPECT_FALSE(heard(R"(playSound("Budoar/TycPolozeni", 1))")) << "the old room drops nothing\n" << dump();
    EXPECT_FALSE(gone->getChildByName("Burt")) << "the carried rod went with the room";
    EXPECT_FALSE(gone->animBurt);
}

}  // namespace
