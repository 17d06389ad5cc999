// The machine room and its pear room played on the synthetic level set: each arrival to each exit,
// the key with its changing drop targets, the pear room sorted to its end and visited twice, the
// shared puzzle table carried between the pantry and the machine room, and the guards for the
// movies that one arrival does not use.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kelpmoor2.h"
#include "States.h"
#include "core/Global.h"
#include "display/ISensor.h"
#include "display/TimelineMovie.h"
#include "engine/animation/Juggler.h"
#include "engine/core/Engine.h"
#include "lang/Gcc12Quirks.h"
#include "scenes/Strojovna.h"
#include "support/Playthrough.h"

namespace {

using core::Global;

states::StatesKompotarna& table() { return *game::States::Kompotarna; }

class StrojovnaPlay : public km2test::Playthrough {
protected:
    scenes::Strojovna& stroj() { return *scene<scenes::Strojovna>(); }

    void start(const std::string& arrival) {
        boot("Strojovna", arrival);
        ASSERT_TRUE(scene<scenes::Strojovna>()) << dump();
    }

    // The stage point of a point of the room shown.
    host::geom::Point roomPoint(double x, double y) {
        host::geom::Point out;
        stroj()._layerScene->localToGlobal(host::geom::Point(x, y), out);
        return out;
    }

    // A finger from the sensor's centre to the stage point, in a few moves, lifted there.
    void dragTo(const std::string& from, const host::geom::Point& to) {
        const host::geom::Point a = centreOf(from);
        const std::int32_t finger = pressFinger(from);
        for (int i = 1; i <= 6; ++i) {
            const double t = i / 6.0;
            moveFinger(finger, host::geom::Point(a.x + (to.x - a.x) * t, a.y + (to.y - a.y) * t));
        }
        liftFinger(finger, to);
    }


    // From the sewer arrival up to the key offered by the robot (button 1 or 2).
    void toKey(const char* button) {
        start("Kanalizace");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(until("ZKanalu")) << dump();
        fadeEnd();  // the opening fade holds touches off
        tap("Mince");
        ASSERT_TRUE(until("Mince1")) << dump();
        tap(button);
        ASSERT_TRUE(until("Robot")) << dump();
        ASSERT_TRUE(enabled("Klic"));
    }

    // From the pantry arrival with the alien repairing, up the ladder into the pear room, until
    // the gnome there waits.
    void toPearRoom() {
        table().ufonOpravuje = true;
        start("Kompotarna");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(until("SkretA")) << dump();
        fadeEnd();  // the opening fade holds touches off
        tap("Zebrik");
        ASSERT_TRUE(until("OdchodKompot")) << dump();
        fadeEnd();
        ASSERT_TRUE(stroj().sprSceneHruskarna) << dump();
        ASSERT_TRUE(until("SkretHrusky")) << dump();
    }

    display::TimelineMovie* movieIn(engine::display::DisplayObjectContainer* parent, const char* name) {
        return parent ? dynamic_cast<display::TimelineMovie*>(parent->getChildByName(name)) : nullptr;
    }

    // Lever 1 stops the falling pears; then every pear of the right stack goes to the left.
    void emptyRightStack() {
        tap("Paka1");
        ASSERT_TRUE(until("Paka1")) << dump();
        ASSERT_TRUE(until("TestHruska")) << dump();
        ASSERT_FALSE(stroj().animPadaji->isPlaying());
        for (int guard = 0; stroj().numHrusky > 0 && guard < 12; ++guard) {
            drag("NadobaR", "NadobaL");
            ASSERT_TRUE(until("HruskaVKosi")) << dump();
        }
        ASSERT_EQ(stroj().numHrusky, 0);
        EXPECT_EQ(stroj().landedPears(), 0u) << "each landed pear's container leaves with its pear";
    }
};

TEST_F(StrojovnaPlay, FromThePantryTheGnomeTakesTheBatteryAndWalksBackWithTheTableKept) {
    table().poklop = true;
    table().rozdvojka = 2;
    start("Kompotarna");
    if (HasFatalFailure()) return;
    EXPECT_TRUE(heard("focusTo(0, 0, 0.25490196078431365, false, false, false)")) << dump();
    EXPECT_TRUE(heard(R"(playAtmoLoop("Strojovna/MusicStroj", 1, 3))")) << dump();
    EXPECT_EQ(calls("addAchievement"), std::vector<std::string>{});
    EXPECT_EQ(enabledSensors(), std::vector<std::string>{}) << "only the background until the gnome stands";
    EXPECT_EQ(frameOf(stroj().animSkret), 2);
    EXPECT_EQ(frameOf(stroj().animPas), 2);
    EXPECT_FALSE(stroj().animSkretDole) << "the gnome below is not this arrival's";
    EXPECT_FALSE(stroj().animRobot);
    // The drop targets lie lower by the lifted key's offset.
    EXPECT_DOUBLE_EQ(Global::instance().getSensor("Sroub1B")->sensorY(), 794 + Global::scaleByDPI() * 60);

    ASSERT_TRUE(until("SkretA")) << dump();
    fadeEnd();  // the opening fade holds touches off
    EXPECT_EQ(enabledSensors(), (std::vector<std::string>{"Baterka", "Ufon", "P0"}));
    clearRecords();
    tap("Ufon");
    EXPECT_TRUE(heard("rekniNevim(0)")) << dump();

    tap("Baterka");
    EXPECT_EQ(enabledSensors(), std::vector<std::string>{});
    EXPECT_EQ(frameOf(stroj().animSkret), 3);
    ASSERT_TRUE(until("VzalBaterku")) << dump();
    EXPECT_TRUE(table().baterka);
    ASSERT_TRUE(until("SkretA")) << dump();
    fadeEnd();  // the opening fade holds touches off
    EXPECT_EQ(enabledSensors(), (std::vector<std::string>{"Ufon", "P0"})) << "the battery is taken";

    tap("P0");
    EXPECT_EQ(frameOf(stroj().animSkret), 4);
    ASSERT_TRUE(until("OdchodLednicka")) << dump();
    EXPECT_EQ(calls("zatmeni").back(), R"(zatmeni(true, 0.4, "Kompotarna", "Strojovna", true))");
    // The machine room never resets the shared table; what it wrote stays for the pantry.
    EXPECT_TRUE(table().poklop);
    EXPECT_EQ(table().rozdvojka, 2);
    EXPECT_TRUE(table().baterka);
    EXPECT_FALSE(table().ufonOpravuje);
    fadeEnd();
    EXPECT_TRUE(heard(R"(loadScene("Kompotarna"))")) << dump();
    ASSERT_TRUE(untilScene("Kompotarna")) << dump();
    EXPECT_EQ(Global::instance().lastScenePosition, "Strojovna");
    EXPECT_TRUE(table().poklop) << "the pantry keeps its table on the way back from the machine room";
    EXPECT_EQ(table().rozdvojka, 2);
    EXPECT_TRUE(table().baterka);
}

TEST_F(StrojovnaPlay, TheBatteryOnTheWallIsGoneOnceTaken) {
    table().baterka = true;
    start("Kompotarna");
    if (HasFatalFailure()) return;
    auto* wall = stroj().sprSceneStrojovna->getChildByName("BaterkaZed");
    ASSERT_TRUE(wall);
    EXPECT_FALSE(wall->visible());
    ASSERT_TRUE(until("SkretA")) << dump();
    fadeEnd();  // the opening fade holds touches off
    EXPECT_FALSE(enabled("Baterka"));
}

TEST_F(StrojovnaPlay, FromTheSewerTheKeysOpenTheCoverAndTheMotorSendsTheGnomeBack) {
    start("Kanalizace");
    if (HasFatalFailure()) return;
    EXPECT_FALSE(stroj().animSkret) << "the gnome above is not this arrival's";
    EXPECT_TRUE(stroj().animSkretDole->isPlaying());
    EXPECT_EQ(frameOf(stroj().animPas), 2);
    EXPECT_EQ(enabledSensors(), std::vector<std::string>{});
    ASSERT_TRUE(until("ZKanalu")) << dump();
    fadeEnd();  // the opening fade holds touches off
    EXPECT_FALSE(stroj().animSkretDole->isPlaying());
    EXPECT_EQ(enabledSensors(),
              (std::vector<std::string>{"Mince", "Tlac1", "Tlac2", "P1", "Sroub4", "Sroub1", "Sroub2", "Sroub3"}));

    clearRecords();
    tap("Sroub1");
    tap("P1");
    EXPECT_EQ(calls("rekniNevim"), (std::vector<std::string>{"rekniNevim(2)", "rekniNevim(0)"}));

    // The coin lights the machine; button 1 makes the robot offer key 1.
    tap("Mince");
    EXPECT_FALSE(enabled("Mince"));
    ASSERT_TRUE(until("LED1")) << dump();
    EXPECT_TRUE(stroj().bMince);
    EXPECT_EQ(frameOf(stroj().animLED), 2);
    ASSERT_TRUE(until("Mince1")) << dump();
    EXPECT_TRUE(enabled("MinceVen"));
    tap("Tlac1");
    EXPECT_EQ(frameOf(stroj().animLED), 1);
    EXPECT_EQ(frameOf(stroj().animRobot), 2);
    EXPECT_EQ(frameOf(stroj().animTlac1), 1);
    ASSERT_TRUE(until("Robot")) << dump();
    EXPECT_TRUE(enabled("Klic"));
    ASSERT_TRUE(stroj().objKlic);

    // Key 1 on screw 1: only that screw's target and sensor go off.
    drag("Klic", "Sroub1B");
    EXPECT_TRUE(heard(R"(play("Sroub1M"))")) << dump();
    EXPECT_FALSE(enabled("Sroub1"));
    EXPECT_FALSE(stroj().dragged());
    EXPECT_EQ(stroj().objKlic->alpha(), 1.0);
    ASSERT_TRUE(until("SroubPada")) << dump();
    EXPECT_EQ(stroj().numSroubu, 3);

    // A second lift of key 1 offers only the screws still in.
    const std::int32_t finger = pressFinger("Klic");
    ASSERT_TRUE(stroj().dragged());
    EXPECT_EQ(stroj().dragged()->name(), "Klic");
    EXPECT_EQ(stroj().objKlic->alpha(), 0.0) << "the key left the robot";
    EXPECT_FALSE(enabled("Sroub1B"));
    EXPECT_TRUE(enabled("Sroub2B"));
    EXPECT_TRUE(enabled("Sroub3B"));
    EXPECT_FALSE(enabled("Sroub4B")) << "key 1 does not fit screw 4";
    moveFinger(finger, centreOf("Sroub2B"));
    liftFinger(finger, centreOf("Sroub2B"));
    EXPECT_TRUE(heard(R"(play("Sroub2M"))")) << dump();
    drag("Klic", "Sroub3B");
    EXPECT_TRUE(heard(R"(play("Sroub3M"))")) << dump();
    for (const char* target : {"Sroub1B", "Sroub2B", "Sroub3B", "Sroub4B"}) EXPECT_FALSE(enabled(target)) << target;
    ASSERT_TRUE(until("SroubPada")) << dump();
    ASSERT_TRUE(until("SroubPada")) << dump();
    EXPECT_EQ(stroj().numSroubu, 1);
    EXPECT_TRUE(enabled("Sroub4"));

    // Button 1 again without the key in hand: the robot takes key 1 back.
    tap("Tlac1");
    EXPECT_FALSE(enabled("Klic"));
    ASSERT_TRUE(until("RobotZpet")) << dump();
    EXPECT_EQ(frameOf(stroj().animRobot), 1);

    // The coin out and in again, then button 2 for key 2.
    tap("MinceVen");
    ASSERT_TRUE(until("LED0")) << dump();
    EXPECT_FALSE(stroj().bMince);
    ASSERT_TRUE(until("MinceVenku")) << dump();
    EXPECT_TRUE(enabled("Mince"));
    tap("Mince");
    ASSERT_TRUE(until("Mince1")) << dump();
    tap("Tlac2");
    EXPECT_EQ(frameOf(stroj().animRobot), 3);
    ASSERT_TRUE(until("Robot")) << dump();
    drag("Klic", "Sroub4B");
    EXPECT_TRUE(heard(R"(play("Sroub4M"))")) << dump();
    EXPECT_FALSE(enabled("Sroub4"));

    // The last screw drops the cover; the motor opens.
    ASSERT_TRUE(until("SroubPada")) << dump();
    EXPECT_EQ(stroj().numSroubu, 0);
    EXPECT_TRUE(heard(R"(gotoAndPlay("KrytPad", 2))")) << dump();
    EXPECT_FALSE(stroj().sprKryt->visible());
    ASSERT_TRUE(until("MotorOpen")) << dump();
    EXPECT_TRUE(enabled("M1"));
    EXPECT_TRUE(enabled("M2"));
    tap("M1");
    EXPECT_TRUE(stroj().animMotor->isPlaying());
    EXPECT_FALSE(enabled("M1"));
    EXPECT_FALSE(enabled("M2"));
    EXPECT_FALSE(stroj().animMotorBeh) << "the running motor is forgotten";

    ASSERT_TRUE(until("StrojE2")) << dump();
    EXPECT_TRUE(heard(R"(playSound("Strojovna/StrojE2", 1))")) << dump();
    EXPECT_TRUE(stroj().sndStroj);
    ASSERT_TRUE(until("Remenice1")) << dump();
    EXPECT_EQ(frameOf(stroj().animUfon), 2);
    EXPECT_FALSE(stroj().sndStroj);
    ASSERT_TRUE(until("StrojE3")) << dump();
    ASSERT_TRUE(until("SkretUtek")) << dump();
    EXPECT_FALSE(table().ufonOpravuje);
    ASSERT_TRUE(until("OdchodKanal")) << dump();
    EXPECT_EQ(calls("zatmeni").back(), R"(zatmeni(true, 0.4, "Kanalizace", "Strojovna", true))");
    EXPECT_TRUE(table().ufonOpravuje) << "the alien sets to repairing the machine";
    fadeEnd();
    EXPECT_TRUE(heard(R"(loadScene("Kanalizace"))")) << dump();
}

TEST_F(StrojovnaPlay, AKeyDroppedOffItsTargetsGoesBackToTheRobot) {
    toKey("Tlac1");
    if (HasFatalFailure()) return;

    // On the background: the gnome does not know; on the robot's own key spot: nothing.
    clearRecords();
    dragTo("Klic", roomPoint(300, 1100));
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{"rekniNevim(1)"});
    EXPECT_FALSE(stroj().dragged());
    EXPECT_EQ(stroj().objKlic->alpha(), 1.0);
    for (const char* target : {"Sroub1B", "Sroub2B", "Sroub3B", "Sroub4B"}) EXPECT_FALSE(enabled(target)) << target;
    EXPECT_TRUE(enabled("Sroub1")) << "no screw turned";
    clearRecords();
    const std::int32_t finger = pressFinger("Klic");
    liftFinger(finger, centreOf("Klic"));
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{});
    EXPECT_FALSE(stroj().dragged());

    // Button 1 released while another finger holds the key: the robot keeps it offered.
    const std::int32_t holding = pressFinger("Klic");
    ASSERT_TRUE(stroj().dragged());
    clearRecords();
    tap("Tlac1");
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{"rekniNevim(2)"});
    EXPECT_TRUE(enabled("Klic"));
    EXPECT_TRUE(stroj().dragged()) << "the key stays with its finger";
    liftFinger(holding, centreOf("Sroub1B"));
    EXPECT_TRUE(heard(R"(play("Sroub1M"))")) << dump();
}

TEST_F(StrojovnaPlay, KeyTwoFitsOnlyTheFourthScrew) {
    toKey("Tlac2");
    if (HasFatalFailure()) return;
    EXPECT_EQ(frameOf(stroj().animRobot), 3);
    const std::int32_t finger = pressFinger("Klic");
    EXPECT_TRUE(enabled("Sroub4B"));
    for (const char* target : {"Sroub1B", "Sroub2B", "Sroub3B"}) EXPECT_FALSE(enabled(target)) << target;
    clearRecords();
    // Screw 1's spot holds only its own, switched-off target and the screw itself.
    liftFinger(finger, centreOf("Sroub1"));
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{"rekniNevim(1)"});
    EXPECT_FALSE(heard(R"(play("Sroub1M"))"));
    EXPECT_TRUE(enabled("Sroub1"));
}

TEST_F(StrojovnaPlay, TheKeyIsLiftedOnlyFromARobotFrameThatHoldsOne) {
    toKey("Tlac1");
    if (HasFatalFailure()) return;
    tap("Tlac1");
    ASSERT_TRUE(until("RobotZpet")) << dump();
    ASSERT_EQ(frameOf(stroj().animRobot), 1);
    // Whatever switches the key spot on again, an idle robot has no key to give.
    Global::instance().enableSensor("Klic");
    const std::int32_t finger = pressFinger("Klic");
    EXPECT_FALSE(stroj().dragged());
    liftFinger(finger, centreOf("Klic"));
    EXPECT_FALSE(stroj().dragged());
    EXPECT_FALSE(enabled("Sroub1B"));
}

TEST_F(StrojovnaPlay, OnThePantryArrivalTheSewerGnomeAndControlsAreNeverTouched) {
    start("Kompotarna");
    if (HasFatalFailure()) return;
    fadeEnd();
    // Labels and taps of the sewer arrival reach a scene without its gnome and controls.
    auto& s = stroj();
    for (const char* label : {"ZKanalu", "SkretUtek", "LED1", "LED0", "MinceVenku", "RobotZpet", "Robot"}) {
        s.onAnimLabel(nullptr, label);
    }
    EXPECT_TRUE(enabled("Tlac1")) << "ZKanalu still opens the controls";
    tap("Tlac1");
    tap("Mince");
    EXPECT_FALSE(s.dragged());
    EXPECT_EQ(frameOf(s.animSkret), 2);
}

TEST_F(StrojovnaPlay, OnTheSewerArrivalTheGnomeAboveIsNeverTouched) {
    start("Kanalizace");
    if (HasFatalFailure()) return;
    fadeEnd();
    Global::instance().enableSensor("P0");
    Global::instance().enableSensor("Zebrik");
    tap("P0");
    Global::instance().enableSensor("Zebrik");
    tap("Zebrik");
    // The cut back from the pear room, too.
    Global::instance().lastScenePosition = "DoSkla";
    stroj().onAnimLabel(nullptr, "onZatmeni");
    EXPECT_EQ(frameOf(stroj().animPas), 3);
    EXPECT_FALSE(stroj().animSkret);
}

TEST_F(StrojovnaPlay, UpTheLadderThePearRoomIsSortedToItsEndAndTheBeltLeavesForTheBoudoir) {
    table().ufonOpravuje = true;
    start("Kompotarna");
    if (HasFatalFailure()) return;
    EXPECT_EQ(frameOf(stroj().animUfon), 3);
    EXPECT_EQ(frameOf(stroj().animKrytPad), 21);
    EXPECT_FALSE(stroj().sprKryt->visible());
    for (const char* screw : {"Sroub1M", "Sroub2M", "Sroub3M", "Sroub4M"}) {
        EXPECT_FALSE(stroj().sprSceneStrojovna->getChildByName(screw)->visible()) << screw;
    }
    ASSERT_TRUE(until("SkretA")) << dump();
    fadeEnd();  // the opening fade holds touches off
    EXPECT_EQ(enabledSensors(), (std::vector<std::string>{"Baterka", "Zebrik", "P0"}));

    clearRecords();
    tap("Zebrik");
    EXPECT_EQ(frameOf(stroj().animSkret), 5);
    EXPECT_TRUE(heard("focusTo(0, 0.011975573045291345, 0.5298304375130283, true, false, false)")) << dump();
    ASSERT_TRUE(until("OdchodKompot")) << dump();
    EXPECT_EQ(calls("zatmeni").back(), R"(zatmeni(true, 0.4, null, "KHruskam", true))");
    EXPECT_TRUE(table().ufonOpravuje);
    fadeEnd();
    EXPECT_EQ(frameOf(stroj().animUfon), 5);
    EXPECT_FALSE(stroj().sprSceneStrojovna->visible());
    ASSERT_TRUE(stroj().sprSceneHruskarna);
    EXPECT_EQ(stroj()._layerScene, stroj().sprSceneHruskarna);
    EXPECT_EQ(stroj()._layerScene->pivotX(), 880);
    EXPECT_EQ(stroj()._layerScene->pivotY(), 330);
    EXPECT_FALSE(table().ufonOpravuje);
    EXPECT_EQ(calls("zatmeni").back(), R"(zatmeni(false, 0.4, null, "Hrusky", false))");
    EXPECT_EQ(stroj().AnimSkretLayer, stroj().sprSceneStrojovna.get());
    EXPECT_EQ(enabledSensors(), std::vector<std::string>{});

    ASSERT_TRUE(until("SkretHrusky")) << dump();
    EXPECT_EQ(enabledSensors(), (std::vector<std::string>{"Paka1", "NadobaR", "NadobaL", "P3"}));
    // The pears still fall: the empty-container rule does not apply yet.
    EXPECT_TRUE(stroj().bHruskyPadaji);
    emptyRightStack();
    if (HasFatalFailure()) return;

    clearRecords();
    tap("NadobaR");
    EXPECT_TRUE(heard(R"(play("SkretHrusky"))")) << dump();
    EXPECT_EQ(enabledSensors(), std::vector<std::string>{});
    ASSERT_TRUE(until("SkretDoNadoby")) << dump();
    EXPECT_EQ(calls("zatmeni").back(), R"(zatmeni(true, 0.4, null, "DoSkla", true))");
    fadeEnd();
    EXPECT_FALSE(stroj().sprSceneHruskarna) << "the pear room is gone";
    EXPECT_FALSE(stroj().animPadaji);
    EXPECT_EQ(stroj()._layerScene, stroj().sprSceneStrojovna);
    EXPECT_TRUE(stroj().sprSceneStrojovna->visible());
    EXPECT_EQ(frameOf(stroj().animSkret), 1);
    EXPECT_EQ(frameOf(stroj().animPas), 3);
    EXPECT_EQ(frameOf(stroj().animKrytPad), 1);
    EXPECT_EQ(frameOf(stroj().animUfon), 1);
    EXPECT_TRUE(stroj().sprKryt->visible());
    for (const char* screw : {"Sroub1M", "Sroub2M", "Sroub3M", "Sroub4M"}) {
        EXPECT_TRUE(stroj().sprSceneStrojovna->getChildByName(screw)->visible()) << screw;
    }
    EXPECT_EQ(calls("playAtmoLoop").back(), R"(playAtmoLoop("Strojovna/MusicStroj", 1, 3))");
    EXPECT_EQ(calls("zatmeni").back(), R"(zatmeni(false, 0.4, null, "Sklo", false))");
    EXPECT_EQ(calls("focusTo").back(), "focusTo(0, 0.011975573045291345, 0.5298304375130283, false, false, false)");
    for (const char* pearSensor : {"Paka1", "Paka2", "NadobaR", "NadobaL", "P3"}) {
        EXPECT_FALSE(Global::instance().getSensor(pearSensor)) << pearSensor << " left with its room";
    }

    ASSERT_TRUE(until("OdchodBudoar")) << dump();
    EXPECT_EQ(calls("zatmeni").back(), R"(zatmeni(true, 0.4, "Budoar", "Strojovna", true))");
    fadeEnd();
    EXPECT_TRUE(heard(R"(loadScene("Budoar"))")) << dump();
}

TEST_F(StrojovnaPlay, ASecondVisitOfThePearRoomInOneStayBuildsItAgain) {
    toPearRoom();
    if (HasFatalFailure()) return;
    lang::Ref<display::TimelineSprite> first = stroj().sprSceneHruskarna;
    emptyRightStack();
    if (HasFatalFailure()) return;
    tap("NadobaR");
    ASSERT_TRUE(until("SkretDoNadoby")) << dump();
    fadeEnd();
    ASSERT_FALSE(stroj().sprSceneHruskarna);
    // The belt would carry the gnome off to the boudoir; he takes the ladder once more instead
    // (the label his ladder movie raises).
    stroj().animPas->gotoAndStop(1);
    stroj().onAnimLabel(nullptr, "OdchodKompot");
    fadeEnd();
    ASSERT_TRUE(stroj().sprSceneHruskarna) << "the room is built again, not left hidden";
    EXPECT_EQ(stroj()._layerScene, stroj().sprSceneHruskarna);
    EXPECT_TRUE(stroj().sprSceneHruskarna->parent());
    EXPECT_FALSE(stroj().sprSceneStrojovna->visible());
    EXPECT_EQ(stroj().numHrusky, 8);
    EXPECT_TRUE(stroj().bHruskyPadaji);
    ASSERT_TRUE(stroj().animPadaji);
    EXPECT_TRUE(stroj().animPadaji->isPlaying());
    ASSERT_TRUE(until("SkretHrusky")) << dump();
    EXPECT_EQ(enabledSensors(), (std::vector<std::string>{"Paka1", "NadobaR", "NadobaL", "P3"}));
    // And it plays to its end again.
    emptyRightStack();
    if (HasFatalFailure()) return;
    tap("NadobaR");
    ASSERT_TRUE(until("SkretDoNadoby")) << dump();
    fadeEnd();
    EXPECT_FALSE(stroj().sprSceneHruskarna);
    EXPECT_EQ(stroj()._layerScene, stroj().sprSceneStrojovna);
}

TEST_F(StrojovnaPlay, PearsLandInTheContainersOrGoBackFromBelowTheTable) {
    toPearRoom();
    if (HasFatalFailure()) return;
    tap("Paka1");
    ASSERT_TRUE(until("TestHruska")) << dump();
    ASSERT_FALSE(stroj().animPadaji->isPlaying());
    const int pears = stroj().numHrusky;
    ASSERT_GE(pears, 2);

    // Lifted from the right: the top pear leaves the stack.
    clearRecords();
    const std::int32_t finger = pressFinger("NadobaR");
    EXPECT_EQ(stroj().numHrusky, pears - 1);
    // GCC 12 warns falsely about the standard library here (lang/Gcc12Quirks.h).
    KM2_GCC12_QUIET_RESTRICT_BEGIN
    EXPECT_EQ(stroj().sprSceneHruskarna->getChildByName("H" + std::to_string(pears))->alpha(), 0.0);
    KM2_GCC12_QUIET_END
    EXPECT_TRUE(heard(R"(playSound("Strojovna/HruskaVzani", 1))")) << dump();
    // Let go below the table: it goes back on its stack at once, with the landing sound.
    liftFinger(finger, roomPoint(880, 900));
    EXPECT_FALSE(stroj().dragged());
    EXPECT_EQ(stroj().numHrusky, pears);
    EXPECT_TRUE(heard(R"(playSound("Strojovna/HruskaPolozeni", 1))")) << dump();
    EXPECT_EQ(stroj().landedPears(), 0u);

    // From the left, below the table: it is simply gone.
    dragTo("NadobaL", roomPoint(700, 900));
    EXPECT_EQ(stroj().numHrusky, pears);
    EXPECT_EQ(stroj().landedPears(), 0u);

    // From the left into the right container: it lands, counts once, and its container goes.
    clearRecords();
    const int children = stroj().sprSceneHruskarna->numChildren();
    stroj().numHrusky = pears - 1;
    drag("NadobaL", "NadobaR");
    ASSERT_EQ(stroj().landedPears(), 1u);
    auto* landed = stroj().sprSceneHruskarna->getChildAt(13);
    EXPECT_EQ(landed->name(), "NadobaR");
    EXPECT_EQ(stroj().sprSceneHruskarna->numChildren(), children + 1);
    const std::string landing = R"(playSound("Strojovna/HruskaPolozeni", 1))";
    EXPECT_FALSE(heard(landing)) << "the landing sound comes later";
    advance(0.45);
    EXPECT_TRUE(heard(landing)) << dump();
    EXPECT_EQ(landed->y(), 430);
    EXPECT_GE(landed->x(), 1011);
    EXPECT_LE(landed->x(), 1110);
    EXPECT_EQ(stroj().numHrusky, pears) << "counted when it landed";
    ASSERT_TRUE(until("HruskaVKosi")) << dump();
    EXPECT_EQ(stroj().numHrusky, pears) << "and not a second time";
    EXPECT_EQ(stroj().landedPears(), 0u);
    EXPECT_EQ(stroj().sprSceneHruskarna->numChildren(), children) << "the emptied container is gone";

    // The empty right container while the pears fall again (lever 2 last): don't know.
    stroj().numHrusky = 0;
    stroj().bHruskyPadaji = true;
    clearRecords();
    tap("NadobaR");
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{"rekniNevim(2)"});
    EXPECT_FALSE(heard(R"(play("SkretHrusky"))"));
    EXPECT_FALSE(stroj().dragged());
}

TEST_F(StrojovnaPlay, APearContainerGoesOnTopOfARoomWithFewerChildren) {
    toPearRoom();
    if (HasFatalFailure()) return;
    auto* room = stroj().sprSceneHruskarna.get();
    // Art taken away until the room holds fewer children than the landing depth.
    while (room->numChildren() > 12) {
        auto* child = room->getChildAt(0);
        if (dynamic_cast<display::ISensor*>(child)) break;
        room->removeChildAt(0, true);
    }
    ASSERT_LT(room->numChildren(), 13);
    const int before = room->numChildren();
    drag("NadobaL", "NadobaR");
    ASSERT_EQ(stroj().landedPears(), 1u);
    EXPECT_EQ(room->numChildren(), before + 1);
    EXPECT_EQ(room->getChildAt(before)->name(), "NadobaR");
}

TEST_F(StrojovnaPlay, NewPearsNeverGoPastEight) {
    toPearRoom();
    if (HasFatalFailure()) return;
    ASSERT_EQ(stroj().numHrusky, 8);
    stroj().novaHruska();
    EXPECT_EQ(stroj().numHrusky, 8);
    stroj().numHrusky = 3;
    stroj().sprSceneHruskarna->getChildByName("H4")->setAlpha(0);
    stroj().novaHruska();
    EXPECT_EQ(stroj().numHrusky, 4);
    advance(0.3);
    EXPECT_EQ(stroj().sprSceneHruskarna->getChildByName("H4")->alpha(), 1.0);
}

TEST_F(StrojovnaPlay, MachineLabelsOfTheFourthScrewAndTheAlien) {
    start("Kanalizace");
    if (HasFatalFailure()) return;
    auto& s = stroj();
    s.numSroubu = 1;
    clearRecords();
    s.onAnimLabel(nullptr, "SroubPada");
    s.onAnimLabel(nullptr, "SroubPada");
    EXPECT_EQ(s.numSroubu, -1);
    EXPECT_EQ(calls("gotoAndPlay"), std::vector<std::string>{R"(gotoAndPlay("KrytPad", 2))"}) << "the cover falls once";

    // Without a kept machine sound the belt still stops and the alien turns.
    s.onAnimLabel(nullptr, "Remenice1");
    EXPECT_EQ(frameOf(s.animUfon), 2);
    auto* belt = dynamic_cast<display::TimelineMovie*>(s.animPas->getChildAt(0));
    ASSERT_TRUE(belt);
    EXPECT_FALSE(belt->isPlaying());
    s.onAnimLabel(nullptr, "OlejLoop");
    EXPECT_EQ(frameOf(s.animUfon), 3);
    int back = 0;
    for (int i = 0; i < 40; ++i) {
        s.animUfon->gotoAndStop(3);
        s.onAnimLabel(nullptr, "OpravLoop");
        back += frameOf(s.animUfon) == 2 ? 1 : 0;
    }
    EXPECT_GT(back, 5);
    EXPECT_LT(back, 35);
}

}  // namespace
