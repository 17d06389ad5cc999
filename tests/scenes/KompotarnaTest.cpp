// The pantry played on the synthetic level set: the fresh arrival through the whole chain of
// puzzles down the hatch, the returns from the sewer and the machine room, the splitter's drag,
// the one-splitter rule on a return, the door sensor riding on every new door leaf, and the
// room's own darkness with the gnome's cry.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "States.h"
#include "core/Global.h"
#include "engine/core/Engine.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/events/TouchPhase.h"
#include "engine/events/TouchProcessor.h"
#include "scenes/Kompotarna.h"
#include "support/Playthrough.h"

namespace {

using scenes::Kompotarna;

states::StatesKompotarna& table() { return *game::States::Kompotarna; }

class KompotarnaPlay : public km2test::Playthrough {
protected:
    Kompotarna& room() { return *scene<Kompotarna>(); }
    engine::display::DisplayObjectContainer* hole() {
        return dynamic_cast<engine::display::DisplayObjectContainer*>(room()._layerScene->getChildByName("Dira"));
    }
    // The last line of a call, or "" when there was none.
    std::string lastCall(const std::string& name) {
        const auto lines = calls(name);
        return lines.empty() ? std::string() : lines.back();
    }
    std::vector<std::string> soundsOf(const std::string& name) {
        std::vector<std::string> lines;
        for (const std::string& line : calls("playSound")) {
            if (line.find("\"" + name + "\"") != std::string::npos) lines.push_back(line);
        }
        return lines;
    }
    // A finger put down on the sensor's centre and held (one frame); release lifts it where it went
    // down (one frame). The ids stay clear of the harness's own fingers.
    std::int32_t press(const std::string& sensor) {
        const host::geom::Point at = centreOf(sensor);
        const std::int32_t id = nextFinger_++;
        held_.emplace_back(id, at);
        finger(id, engine::events::TouchPhase::BEGAN, at);
        return id;
    }
    void release(std::int32_t id) {
        for (auto it = held_.begin(); it != held_.end(); ++it) {
            if (it->first != id) continue;
            const host::geom::Point at = it->second;
            held_.erase(it);
            finger(id, engine::events::TouchPhase::ENDED, at);
            return;
        }
        ADD_FAILURE() << "no finger " << id << " is down";
    }
    void finger(std::int32_t id, const char* phase, const host::geom::Point& at) {
        engine::core::Engine* engine = engine::core::Engine::current();
        ASSERT_TRUE(engine && engine->touchProcessor());
        engine->touchProcessor()->enqueue(id, phase, at.x, at.y);
        runtime.runFrames(1);
    }
    std::int32_t nextFinger_ = 1000;
    std::vector<std::pair<std::int32_t, host::geom::Point>> held_;

    // Fresh arrival, the gnome at the fridge.
    void fresh() {
        boot("Kompotarna", "Sopouch");
        ASSERT_TRUE(scene<Kompotarna>());
        ASSERT_TRUE(until("ULednicky")) << dump();
    }
    // The door opened with the fridge held: the mouse comes out, goes and leaves its mess.
    void mouseOut() {
        const auto finger = press("Lednicka");
        ASSERT_TRUE(until("DvereOpen")) << dump();
        release(finger);
        ASSERT_TRUE(until("MysPryc")) << dump();
        ASSERT_EQ(room().iMys, 4);
    }
    // Two hole taps: the splitter falls and can be lifted.
    void splitterOut() {
        tap("Dira");
        advance(0.6);  // the voice lock
        tap("Dira");
        ASSERT_EQ(room().iMys, 6);
        ASSERT_TRUE(until("RozdvojkaVypadla")) << dump();
        ASSERT_TRUE(enabled("Rozdvojka"));
    }
    // From a fresh arrival through every puzzle and down the hatch into the sewer.
    void downTheHatch() {
        fresh();
        if (HasFatalFailure()) return;
        mouseOut();
        if (HasFatalFailure()) return;
        splitterOut();
        if (HasFatalFailure()) return;
        drag("Rozdvojka", "Zasuvka2");
        ASSERT_EQ(table().rozdvojka, 2);
        tap("Snura");
        ASSERT_TRUE(until("Zastrcka1")) << dump();
        tap("Snura");
        ASSERT_TRUE(until("PoklopOn")) << dump();
        tap("Hak");
        ASSERT_TRUE(until("ULednicky")) << dump();
        tap("Poklop");
        ASSERT_TRUE(until("OdchodKanal")) << dump();
        ASSERT_TRUE(untilScene("Kanalizace")) << dump();
    }
};

TEST_F(KompotarnaPlay, FreshArrivalThroughEveryPuzzleDownTheHatch) {
    table().poklop = true;  // left over from an earlier visit: the fresh arrival resets it
    table().rozdvojka = 2;
    boot("Kompotarna", "Sopouch");
    ASSERT_TRUE(scene<Kompotarna>());
    EXPECT_FALSE(table().poklop);
    EXPECT_EQ(table().rozdvojka, 0);
    EXPECT_EQ(calls("addAchievement"), std::vector<std::string>{R"(addAchievement("Kompotarna"))"});
    EXPECT_TRUE(heard(R"(playAtmoLoop("Kompotarna/MusicLednicka", 1, 3))")) << dump();
    EXPECT_TRUE(heard("zatmeni(false, 0.6, null, null, false)")) << dump();
    EXPECT_TRUE(heard("weekFocusTo(0, -0.7, 0.254901952344249, 0.8)")) << dump();
    EXPECT_EQ(calls("focusTo"), std::vector<std::string>{}) << "no jump on a fresh arrival";
    EXPECT_EQ(room()._focusACStart, 1.8);
    EXPECT_TRUE(heard(R"(play("Pad"))"));
    EXPECT_EQ(room().animLednicka->currentFrame(), 2);
    EXPECT_FALSE(room().sprSpagat->visible());
    EXPECT_EQ(enabledSensors(),
              (std::vector<std::string>{"Svetlo", "Lednicka", "Hak", "Dira", "Zasuvka", "Snura", "Ocko"}));
    // The fridge's sensor rides on the door leaf.
    display::ISensor* door = core::Global::instance().getSensor("Lednicka");
    ASSERT_TRUE(door && room().sprDvirka);
    EXPECT_EQ(door->sensorObject().parent(), room().sprDvirka.get());

    ASSERT_TRUE(until("ULednicky")) << dump();
    EXPECT_EQ(room().animSkret->currentFrame(), 2);
    EXPECT_TRUE(enabled("P0"));
    EXPECT_FALSE(enabled("Poklop"));

    // Before the mouse the hole holds nothing to find.
    clearRecords();
    tap("Dira");
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{"rekniNevim(2)"});
    EXPECT_EQ(room().iMys, 0);

    // The door, held open: the mouse comes out, the door waits; let go, it closes and the mouse
    // goes off into the hole with its first piece of mess.
    advance(0.6);
    clearRecords();
    const auto finger = press("Lednicka");
    EXPECT_TRUE(room().bLednickaPress);
    ASSERT_TRUE(until("DvereOpen")) << dump();
    EXPECT_TRUE(heard(R"(play("Mys"))"));
    EXPECT_EQ(room().iMys, 1);
    EXPECT_FALSE(room().animDvirka->isPlaying());
    release(finger);
    EXPECT_FALSE(room().bLednickaPress);
    ASSERT_TRUE(until("MysVenku")) << dump();
    EXPECT_EQ(room().iMys, 2);
    ASSERT_TRUE(until("MysPryc")) << dump();
    EXPECT_EQ(room().iMys, 4);
    EXPECT_EQ(soundsOf("Kompotarna/Bordel").size(), 1u) << dump();

    // Two more taps on the hole: mess, then mess and the splitter.
    tap("Dira");
    EXPECT_EQ(room().iMys, 5);
    EXPECT_EQ(table().rozdvojka, 0);
    tap("Dira");
    EXPECT_EQ(room().iMys, 6);
    EXPECT_EQ(table().rozdvojka, 1);
    ASSERT_TRUE(room().objRozdvojka);
    EXPECT_FALSE(enabled("Rozdvojka"));
    ASSERT_TRUE(until("RozdvojkaVypadla")) << dump();
    EXPECT_TRUE(enabled("Rozdvojka"));

    // The splitter into the double socket.
    clearRecords();
    drag("Rozdvojka", "Zasuvka2");
    EXPECT_EQ(table().rozdvojka, 2) << dump();
    EXPECT_EQ(room().animDrat->currentFrame(), 2);
    EXPECT_FALSE(room().objRozdvojka);
    EXPECT_FALSE(enabled("Rozdvojka"));
    EXPECT_FALSE(enabled("Zasuvka2"));
    EXPECT_TRUE(heard(R"(playSound("Kompotarna/BaterkaE90", 1))")) << dump();
    EXPECT_FALSE(room().isDragging());

    // The cord: the plug first, then plugged into the splitter; the fridge starts and moves away.
    tap("Snura");
    ASSERT_TRUE(until("Zastrcka1")) << dump();
    EXPECT_EQ(room().animSnura->currentFrame(), 2);
    tap("Snura");
    EXPECT_EQ(room().animSnura->currentFrame(), 3);
    ASSERT_TRUE(until("Zastrcka3")) << dump();
    EXPECT_TRUE(room().bLednickaJede);
    EXPECT_TRUE(room().animVrneni->isPlaying());
    EXPECT_EQ(room().animSnura->currentFrame(), 4);
    EXPECT_FALSE(enabled("Snura"));
    // Running but not yet moved: the hook does not give.
    clearRecords();
    tap("Hak");
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{"rekniNevim(2)"});
    ASSERT_TRUE(until("PoklopOn")) << dump();
    EXPECT_TRUE(room().bLednickaPryc);

    // The hook opens the hatch; the gnome comes back and can go down.
    tap("Hak");
    EXPECT_FALSE(room().animSkret->visible());
    EXPECT_EQ(room().animHacek->currentFrame(), 2);
    EXPECT_TRUE(table().poklop);
    EXPECT_FALSE(enabled("P0"));
    ASSERT_TRUE(until("ULednicky")) << dump();
    EXPECT_TRUE(enabled("P0"));
    EXPECT_TRUE(enabled("Poklop"));
    tap("Poklop");
    EXPECT_EQ(room().animSkret->currentFrame(), 6);
    ASSERT_TRUE(until("OdchodKanal")) << dump();
    EXPECT_EQ(lastCall("zatmeni"), R"(zatmeni(true, 0.4, "Kanalizace", "Lednicka", true))");
    EXPECT_TRUE(heard("stopAtmoLoop(\"Kompotarna/MusicLednicka\", 0.9)")) << dump();
    ASSERT_TRUE(untilScene("Kanalizace")) << dump();
}

TEST_F(KompotarnaPlay, BackFromTheSewerTheFridgeRunsAndTheGnomeWalksToTheMachineRoom) {
    boot("Kompotarna", "Kanal");
    ASSERT_TRUE(scene<Kompotarna>());
    EXPECT_TRUE(table().poklop);
    EXPECT_EQ(table().rozdvojka, 2);
    EXPECT_TRUE(heard("focusTo(0, -1.1, 0.254901952344249, false, false, false)")) << dump();
    EXPECT_EQ(calls("weekFocusTo"), std::vector<std::string>{});
    EXPECT_FALSE(heard(R"(play("Pad"))"));
    EXPECT_EQ(room().animSkret->currentFrame(), 5);
    EXPECT_EQ(room().animLednicka->currentFrame(), 3);
    EXPECT_EQ(room().animDrat->currentFrame(), 2);
    EXPECT_EQ(room().animSnura->currentFrame(), 4);
    EXPECT_EQ(room().animHacek->currentFrame(), 3);
    EXPECT_TRUE(room().sprSpagat->visible());
    EXPECT_EQ(room().iMys, 6);
    EXPECT_FALSE(enabled("Snura"));
    EXPECT_FALSE(enabled("Hak"));
    EXPECT_TRUE(room().animVrneni && room().animVrneni->isPlaying()) << "the fridge hums";
    fadeEnd();

    clearRecords();
    tap("Dira");
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{"rekniNevim(1)"});

    ASSERT_TRUE(until("ULednicky")) << dump();
    EXPECT_TRUE(enabled("P0"));
    EXPECT_TRUE(enabled("Poklop"));
    tap("P0");
    EXPECT_EQ(room().animSkret->currentFrame(), 3);
    ASSERT_TRUE(until("OdchodKompot")) << dump();
    EXPECT_EQ(lastCall("zatmeni"), R"(zatmeni(true, 0.4, "Strojovna", "Kompotarna", true))");
    fadeEnd();
    EXPECT_TRUE(heard(R"(loadScene("Strojovna"))")) << dump();
}

TEST_F(KompotarnaPlay, BackFromTheMachineRoomWhileTheAlienRepairsTheHatchIsRefused) {
    table().poklop = true;
    table().ufonOpravuje = true;
    table().rozdvojka = 2;
    boot("Kompotarna", "Strojovna");
    ASSERT_TRUE(scene<Kompotarna>());
    EXPECT_TRUE(table().ufonOpravuje) << "kept: the arrival is inside the group";
    EXPECT_EQ(room().animSkret->currentFrame(), 4);
    EXPECT_TRUE(heard("focusTo(0, -1.1, 0.254901952344249, false, false, false)")) << dump();
    EXPECT_TRUE(room().bLednickaJede);
    ASSERT_TRUE(until("ULednicky")) << dump();
    ASSERT_TRUE(enabled("Poklop"));
    clearRecords();
    tap("Poklop");
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{"rekniNevim(0)"});
    EXPECT_EQ(room().animSkret->currentFrame(), 2);

    // Once the alien is done, the hatch takes the gnome down.
    table().ufonOpravuje = false;
    tap("Poklop");
    EXPECT_EQ(room().animSkret->currentFrame(), 6);
    ASSERT_TRUE(until("OdchodKanal")) << dump();
    EXPECT_EQ(lastCall("zatmeni"), R"(zatmeni(true, 0.4, "Kanalizace", "Lednicka", true))");
}

TEST_F(KompotarnaPlay, ASplitterDroppedBesideTheSocketGoesBackAndCanBeLiftedAgain) {
    fresh();
    if (HasFatalFailure()) return;
    mouseOut();
    if (HasFatalFailure()) return;
    splitterOut();
    if (HasFatalFailure()) return;

    advance(0.6);
    clearRecords();
    drag("Rozdvojka", "Svetlo");
    EXPECT_EQ(table().rozdvojka, 1);
    ASSERT_TRUE(room().objRozdvojka);
    EXPECT_TRUE(room().objRozdvojka->visible()) << "back in the hole";
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{"rekniNevim(0)"});
    EXPECT_FALSE(enabled("Zasuvka2"));
    EXPECT_TRUE(enabled("Rozdvojka"));
    EXPECT_FALSE(room().isDragging());
    EXPECT_EQ(room().animDrat->currentFrame(), 1);

    drag("Rozdvojka", "Zasuvka2");
    EXPECT_EQ(table().rozdvojka, 2);
}

TEST_F(KompotarnaPlay, OnAReturnTheMouseDropsMessOnlyAndTheLyingSplitterStays) {
    table().rozdvojka = 1;  // dropped on an earlier visit, never plugged in
    boot("Kompotarna", "Strojovna");
    ASSERT_TRUE(scene<Kompotarna>());
    ASSERT_TRUE(room().objRozdvojka);
    EXPECT_EQ(room().objRozdvojka->parent(), hole());
    EXPECT_TRUE(enabled("Rozdvojka"));
    lang::Ref<engine::display::DisplayObject> lying = room().objRozdvojka;
    ASSERT_TRUE(until("ULednicky")) << dump();

    mouseOut();
    if (HasFatalFailure()) return;
    const int inHole = hole()->numChildren();
    tap("Dira");
    tap("Dira");
    EXPECT_EQ(room().iMys, 6);
    EXPECT_EQ(table().rozdvojka, 1);
    EXPECT_EQ(room().objRozdvojka, lying) << "no second splitter";
    EXPECT_EQ(hole()->numChildren(), inHole + 2) << "two pieces of mess, nothing else";
    EXPECT_FALSE(until("RozdvojkaVypadla", 2.0));
    tap("Dira");
    EXPECT_EQ(hole()->numChildren(), inHole + 3);

    // The splitter that was lying there still goes into the socket.
    drag("Rozdvojka", "Zasuvka2");
    EXPECT_EQ(table().rozdvojka, 2);
}

TEST_F(KompotarnaPlay, OnAReturnBeforeTheSplitterFellItStillFalls) {
    boot("Kompotarna", "Strojovna");
    ASSERT_TRUE(scene<Kompotarna>());
    EXPECT_FALSE(room().objRozdvojka);
    ASSERT_TRUE(until("ULednicky")) << dump();
    mouseOut();
    if (HasFatalFailure()) return;
    splitterOut();
    if (HasFatalFailure()) return;
    EXPECT_EQ(table().rozdvojka, 1);
}

TEST_F(KompotarnaPlay, TheDoorSensorRidesOnEveryNewDoorLeaf) {
    fresh();
    if (HasFatalFailure()) return;
    display::ISensor* before = core::Global::instance().getSensor("Lednicka");
    ASSERT_TRUE(before);
    EXPECT_EQ(before->sensorObject().parent(), room().sprDvirka.get());

    // The fridge placed on its running frame: a new door with a new leaf.
    room().animLednicka->gotoAndStop(3);
    ASSERT_TRUE(room().sprDvirka);
    display::ISensor* now = core::Global::instance().getSensor("Lednicka");
    ASSERT_TRUE(now);
    EXPECT_EQ(now->sensorObject().parent(), room().sprDvirka.get());
    EXPECT_TRUE(now->enabled());
    clearRecords();
    tap("Lednicka");
    EXPECT_TRUE(heard(R"(play("Dvere"))")) << dump();

    // The door's own loop keeps its leaf and with it the sensor.
    ASSERT_TRUE(until("DvereOpen")) << dump();
    advance(2.0);
    EXPECT_EQ(core::Global::instance().getSensor("Lednicka")->sensorObject().parent(), room().sprDvirka.get());
}

TEST_F(KompotarnaPlay, TheWireDarkensTheRoomAndTheGnomeCriesOut) {
    fresh();
    if (HasFatalFailure()) return;
    clearRecords();
    const auto finger = press("Zasuvka");
    EXPECT_TRUE(room().bDratPress);
    ASSERT_TRUE(until("Drat")) << dump();
    EXPECT_TRUE(room().bTma);
    advance(0.5);
    EXPECT_FALSE(until("Tma1", 0.5)) << "held at the wire";
    release(finger);
    ASSERT_TRUE(until("Tma1")) << dump();
    ASSERT_TRUE(room().qZatmivacka);
    EXPECT_EQ(room().qZatmivacka->parent(), room()._layerScene.get());
    EXPECT_FALSE(room().qZatmivacka->touchable());
    advance(0.45);
    EXPECT_NEAR(room().qZatmivacka->alpha(), 0.92, 1e-9);
    advance(0.6);
    EXPECT_EQ(soundsOf("Kompotarna/SkretLek2"), std::vector<std::string>{R"(playSound("Kompotarna/SkretLek2", 1))"});
    ASSERT_TRUE(until("Tma0")) << dump();
    advance(0.45);
    EXPECT_EQ(room().qZatmivacka->alpha(), 0);
    EXPECT_EQ(room().qZatmivacka->parent(), room()._layerScene.get()) << "stays, transparent";
    // The room is still playable under it.
    advance(0.6);
    clearRecords();
    tap("Svetlo");
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{"rekniNevim(2)"});

    // After the wire's run, holding the socket again is refused.
    advance(0.6);
    clearRecords();
    room().animDrat->gotoAndStop(2);
    tap("Zasuvka");
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{"rekniNevim(0)"});
}

TEST_F(KompotarnaPlay, LighteningCancelsOnlyTheLatestPendingCry) {
    fresh();
    if (HasFatalFailure()) return;
    clearRecords();
    room().zatmeni(true);
    advance(0.3);
    room().zatmeni(false);
    advance(1.2);
    EXPECT_EQ(soundsOf("Kompotarna/SkretLek2"), std::vector<std::string>{}) << dump();
    EXPECT_EQ(room().qZatmivacka->alpha(), 0);

    room().zatmeni(true);
    room().zatmeni(true);
    room().zatmeni(false);
    advance(1.2);
    EXPECT_EQ(soundsOf("Kompotarna/SkretLek2").size(), 1u) << dump();
}

TEST_F(KompotarnaPlay, TheLightMakesTheMothsFlutterAndTheirNextLoopSounds) {
    fresh();
    if (HasFatalFailure()) return;
    clearRecords();
    tap("Svetlo");
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{"rekniNevim(2)"});
    EXPECT_EQ(room().animMury->fps(), 25);
    EXPECT_GT(room().animMury->mSpeedUp, 0);
    EXPECT_GT(room().animStiny->mSpeedUp, 0);
    ASSERT_TRUE(until("TestMury")) << dump();
    ASSERT_EQ(soundsOf("Kompotarna/Mury").size(), 1u) << dump();
    EXPECT_FALSE(room().bMury);
    ASSERT_TRUE(until("TestMury")) << dump();
    EXPECT_EQ(soundsOf("Kompotarna/Mury").size(), 1u) << "only the loop after the touch";
    tap("Ocko");
    EXPECT_EQ(lastCall("rekniNevim"), "rekniNevim(1)");
}

class KompotarnaRoundTrip : public KompotarnaPlay {};

TEST_F(KompotarnaRoundTrip, DownIntoTheSewerAndBackKeepsThePantryUntilAnArrivalFromOutside) {
    downTheHatch();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(heard(R"(startScene("Kanalizace", "Lednicka"))")) << dump();
    // No battery yet: the gnome finds his way through the dark and back up by himself.
    EXPECT_FALSE(table().baterka);
    EXPECT_EQ(enabledSensors(), std::vector<std::string>{});
    ASSERT_TRUE(until("OdchodLednicka")) << dump();
    ASSERT_TRUE(untilScene("Kompotarna")) << dump();
    EXPECT_TRUE(heard(R"(startScene("Kompotarna", "Kanal"))")) << dump();
    EXPECT_TRUE(table().poklop);
    EXPECT_EQ(table().rozdvojka, 2);
    EXPECT_TRUE(room().bLednickaJede);
    EXPECT_EQ(room().animLednicka->currentFrame(), 3);
    EXPECT_FALSE(enabled("Hak"));
    EXPECT_FALSE(enabled("Snura"));

    // With the battery from the machine room the way down leads into the full sewer, where the
    // table's sewer fields are written; they are still there when the gnome comes up again.
    table().baterka = true;
    ASSERT_TRUE(until("ULednicky")) << dump();
    tap("Poklop");
    ASSERT_TRUE(until("OdchodKanal")) << dump();
    ASSERT_TRUE(untilScene("Kanalizace")) << dump();
    EXPECT_TRUE(enabled("BG"));
    ASSERT_TRUE(until("Skret1")) << dump();
    fadeEnd();
    tap("Splach");
    ASSERT_TRUE(until("KohHubOn")) << dump();
    tap("Kohout1");
    EXPECT_TRUE(table().vodaZavrena);
    core::Global::instance().zatmeni(true, 0.4, "Kompotarna", "Kanal", true);
    ASSERT_TRUE(untilScene("Kompotarna")) << dump();
    EXPECT_TRUE(table().vodaZavrena);
    EXPECT_TRUE(table().baterka);
    EXPECT_TRUE(table().poklop);

    // Any entry from outside the group starts the pantry afresh.
    clearRecords();
    core::Global::instance().zatmeni(true, 0.4, "Kompotarna", "Sopouch", true);
    for (int i = 0; i < 120 && !heard(R"(startScene("Kompotarna", "Sopouch"))"); ++i) advance(1.0 / 60);
    ASSERT_TRUE(untilScene("Kompotarna")) << dump();
    EXPECT_FALSE(table().poklop) << dump();
    EXPECT_EQ(table().rozdvojka, 0);
    EXPECT_FALSE(table().baterka);
    EXPECT_FALSE(table().vodaZavrena);
    EXPECT_EQ(room().animLednicka->currentFrame(), 2);
    EXPECT_TRUE(enabled("Snura"));
}

}  // namespace
