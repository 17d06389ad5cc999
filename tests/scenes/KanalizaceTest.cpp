// The sewer played on the synthetic level set: the dark way without the battery, the full chain
// of machines to the machine room, the alien's repairs with the upper plug, the single cases of
// the labels and taps, and the shapes that lack a part (no gnome, no valves) answering every label
// without touching what is not there.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "States.h"
#include "core/Global.h"
#include "display/TimelineMovie.h"
#include "scenes/Kanalizace.h"
#include "support/Playthrough.h"

namespace {

using scenes::Kanalizace;

states::StatesKompotarna& table() { return *game::States::Kompotarna; }

// Every label the sewer answers, for the shapes that lack parts.
const char* const kLabels[] = {"Skret1", "Skret2", "KohHubOn", "Kohout2On", "Voda1",  "PoklopOn", "VypustA",
                               "Voda2",  "KA",     "KB",       "KC",        "KA1",    "KB1",      "KC1",
                               "KrytA1", "KrytA0", "KrytB0",   "KrytB1",    "TestKola", "KoloEnd", "SpuntNahore"};

class KanalizacePlay : public km2test::Playthrough {
protected:
    Kanalizace& sewer() { return *scene<Kanalizace>(); }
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
    // The full sewer, the gnome at his first stop.
    void full() {
        boot("Kanalizace", "Poklop");
        ASSERT_TRUE(scene<Kanalizace>());
        ASSERT_TRUE(until("Skret1")) << dump();
        fadeEnd();  // the fade from black holds touches off
    }
    display::TimelineMovie* innermostOfTankA() {
        auto first = [](engine::display::DisplayObjectContainer* c) -> display::TimelineMovie* {
            return c && c->numChildren() > 0 ? dynamic_cast<display::TimelineMovie*>(c->getChildAt(0)) : nullptr;
        };
        return first(first(sewer().animVodaA.get()));
    }
    // Taps a valve `times` times, each turn waiting for its label.
    void turn(const std::string& valve, int times) {
        for (int i = 0; i < times; ++i) {
            tap(valve);
            ASSERT_TRUE(until(valve)) << dump();
            advance(0.3);  // the turn runs to its end; a touch meanwhile is not a new turn
        }
    }
};

TEST_F(KanalizacePlay, WithoutTheBatteryTheGnomeGoesThroughTheDarkAndBack) {
    boot("Kanalizace", "Lednicka");
    ASSERT_TRUE(scene<Kanalizace>());
    EXPECT_FALSE(table().baterka);
    EXPECT_EQ(core::Global::mSensors.size(), 0u) << "not even the background";
    EXPECT_EQ(calls("addAchievement"), std::vector<std::string>{});
    EXPECT_TRUE(heard(R"(playAtmoLoop("Kanalizace/PodzemiVodouch", 1, 3))")) << dump();
    EXPECT_TRUE(heard("focusTo(0, 1.9999891108283026, 0.25490196078431365, false, false, false)")) << dump();
    EXPECT_FALSE(sewer().animSkret);
    EXPECT_EQ(calls("zatmeni"), std::vector<std::string>{"zatmeni(false, 1.5, null, null, false)"})
        << "the base fade from black only";

    ASSERT_TRUE(until("OdchodLednicka")) << dump();
    EXPECT_EQ(lastCall("zatmeni"), R"(zatmeni(true, 0.4, "Kompotarna", "Kanal", true))");
    ASSERT_TRUE(untilScene("Kompotarna")) << dump();
    EXPECT_FALSE(table().baterka);
}

TEST_F(KanalizacePlay, WithTheBatteryTheWayDownLeadsIntoTheFullSewer) {
    table().baterka = true;
    boot("Kanalizace", "Lednicka");
    ASSERT_TRUE(scene<Kanalizace>());
    EXPECT_TRUE(sewer().animKolo) << "Scene2";
    EXPECT_EQ(calls("addAchievement"), std::vector<std::string>{R"(addAchievement("Kanalizace"))"});
}

TEST_F(KanalizacePlay, TheFullSewerFromTheFlushToTheMachineRoom) {
    boot("Kanalizace", "Poklop");
    ASSERT_TRUE(scene<Kanalizace>());
    EXPECT_TRUE(table().baterka);
    EXPECT_EQ(calls("addAchievement"), std::vector<std::string>{R"(addAchievement("Kanalizace"))"});
    EXPECT_EQ(enabledSensors(), std::vector<std::string>{});
    EXPECT_TRUE(enabled("BG"));
    EXPECT_EQ(core::Global::mSensors.size(), 13u);
    EXPECT_EQ(sewer().sprKrytA->alpha(), 0);

    ASSERT_TRUE(until("Skret1")) << dump();
    fadeEnd();
    EXPECT_FALSE(sewer().animSkret->isPlaying());
    EXPECT_EQ(enabledSensors(), (std::vector<std::string>{"Splach", "Koule"}));

    // The flush drains tank A; the tap must be closed before the water is up again.
    clearRecords();
    tap("Splach");
    EXPECT_TRUE(heard(R"(play("Splach"))"));
    ASSERT_TRUE(until("KohHubOn")) << dump();
    EXPECT_TRUE(enabled("Kohout1"));
    tap("Kohout1");
    EXPECT_TRUE(table().vodaZavrena);
    EXPECT_TRUE(heard(R"(play("Kohout1"))"));
    ASSERT_TRUE(until("Kohout2On")) << dump();
    EXPECT_TRUE(enabled("Kohout2"));
    EXPECT_TRUE(enabled("Poklop"));
    ASSERT_TRUE(until("Voda1")) << dump();
    EXPECT_EQ(sewer().animVodaA->currentFrame(), 2);
    EXPECT_TRUE(enabled("Kohout1"));
    ASSERT_TRUE(until("Voda2")) << dump();
    EXPECT_TRUE(sewer().bVoda2);
    // The second flush empties the tank at its second stage.
    advance(0.6);
    tap("Splach");
    EXPECT_TRUE(sewer().bVodaAVypustena);
    ASSERT_TRUE(until("VypustA")) << dump();
    EXPECT_FALSE(sewer().bVoda2);

    // The second tap opens the hatch.
    tap("Kohout2");
    ASSERT_TRUE(until("PoklopOn")) << dump();
    EXPECT_TRUE(table().poklop2);
    EXPECT_TRUE(heard(R"(play("Poklop"))"));
    EXPECT_EQ(core::Global::instance().getSensor("Poklop")->sensorCursor(), "walk");
    clearRecords();
    tap("Poklop");
    EXPECT_TRUE(heard(R"(play("Skret"))"));
    EXPECT_EQ(enabledSensors(), std::vector<std::string>{});
    EXPECT_TRUE(heard("weekFocusTo(0, -0.1676892535080457, 0.25490196078431365, 8)")) << dump();

    // The valves set to 5, 6 and 2 let the wheel turn and drain tank B.
    ASSERT_TRUE(until("Skret2")) << dump();
    EXPECT_EQ(enabledSensors(), (std::vector<std::string>{"KA", "KB", "KC", "Kolo", "SpuntDole"}));
    turn("KA", 4);
    turn("KB", 5);
    turn("KC", 1);
    if (HasFatalFailure()) return;
    EXPECT_EQ(sewer().animKA->currentFrame(), 5);
    EXPECT_EQ(sewer().animKB->currentFrame(), 6);
    EXPECT_EQ(sewer().animKC->currentFrame(), 2);
    clearRecords();
    tap("Kolo");
    ASSERT_TRUE(until("TestKola")) << dump();
    EXPECT_EQ(soundsOf("Kanalizace/Zachodpaka2Echo"), std::vector<std::string>{});
    ASSERT_TRUE(until("KoloEnd")) << dump();
    EXPECT_TRUE(sewer().bVodaBVypustena);
    EXPECT_TRUE(heard(R"(play("VodaB"))"));

    // The drained tank shows the upper plug and the way on.
    ASSERT_TRUE(until("SpuntNahore")) << dump();
    EXPECT_TRUE(enabled("P2"));
    EXPECT_TRUE(enabled("SpuntNahore"));
    tap("SpuntNahore");
    EXPECT_EQ(soundsOf("Kanalizace/Spunt"), std::vector<std::string>{});
    tap("SpuntDole");
    EXPECT_EQ(lastCall("rekniNevim"), "rekniNevim(1)");

    clearRecords();
    tap("P2");
    EXPECT_TRUE(heard(R"(play("Skret"))"));
    EXPECT_EQ(enabledSensors(), std::vector<std::string>{});
    EXPECT_TRUE(heard("weekFocusTo(0, -1.1240790165452152, 0.25490196078431365, 5)")) << dump();
    EXPECT_EQ(sewer().pendingTimers(), 1u);
    ASSERT_TRUE(until("OdchodStrojovna")) << dump();
    EXPECT_EQ(lastCall("zatmeni"), R"(zatmeni(true, 0.4, "Strojovna", "Kanalizace", true))");
    EXPECT_TRUE(heard(R"(stopAtmoLoop("Kanalizace/PodzemiVodouch", 0.9))")) << dump();
    lang::Ref<Kanalizace> gone(scene<Kanalizace>());
    fadeEnd();
    EXPECT_TRUE(heard(R"(loadScene("Strojovna"))")) << dump();
    EXPECT_EQ(gone->pendingTimers(), 0u);
    advance(7.0);
    EXPECT_FALSE(heard("weekFocusTo(0, 1.1240790165452152, 0.25490196078431365, 5)")) << dump();
}

TEST_F(KanalizacePlay, TheAlienRepairsTheUpperPlugPopsAndTheGnomeGoesBackUp) {
    table().poklop = true;
    table().rozdvojka = 2;
    boot("Kanalizace", "Strojovna");
    ASSERT_TRUE(scene<Kanalizace>());
    EXPECT_TRUE(table().baterka);
    EXPECT_EQ(calls("addAchievement"), std::vector<std::string>{});
    EXPECT_TRUE(heard("focusTo(0, -0.1676892535080457, 0.25490196078431365, false, false, false)")) << dump();
    EXPECT_EQ(enabledSensors(), std::vector<std::string>{"SpuntNahore"});
    EXPECT_TRUE(enabled("BG"));
    ASSERT_TRUE(sewer().animSkret);
    EXPECT_EQ(sewer().animSkret->fps(), 40);
    auto* plug = dynamic_cast<display::TimelineMovie*>(sewer()._layerScene->getChildByName("SpuntZhup"));
    ASSERT_TRUE(plug);
    fadeEnd();

    // Early: only faster.
    clearRecords();
    tap("SpuntNahore");
    EXPECT_LT(plug->currentFrame(), 91);
    EXPECT_GT(plug->mSpeedUp, 0);
    EXPECT_EQ(soundsOf("Kanalizace/Spunt"), std::vector<std::string>{});
    // Late: it pops and starts over at frame 40.
    for (int i = 0; i < 600 && plug->currentFrame() < 91; ++i) advance(1.0 / 60);
    ASSERT_GE(plug->currentFrame(), 91);
    ASSERT_TRUE(enabled("SpuntNahore"));
    tap("SpuntNahore");
    EXPECT_EQ(soundsOf("Kanalizace/Spunt"), std::vector<std::string>{R"(playSound("Kanalizace/Spunt", 1))"});
    EXPECT_TRUE(heard(R"(gotoAndPlay("SpuntZhup", 40))")) << dump();
    EXPECT_LT(plug->currentFrame(), 91);
    ASSERT_TRUE(until("KrytB1")) << dump();
    EXPECT_FALSE(enabled("SpuntNahore"));

    ASSERT_TRUE(until("OdchodLednicka")) << dump();
    EXPECT_EQ(lastCall("zatmeni"), R"(zatmeni(true, 0.4, "Kompotarna", "Kanal", true))");
    ASSERT_TRUE(untilScene("Kompotarna")) << dump();
    EXPECT_TRUE(table().baterka) << "the pantry keeps the table on the way up";
    EXPECT_TRUE(table().poklop);
    EXPECT_EQ(table().rozdvojka, 2);
}

TEST_F(KanalizacePlay, TheWheelTestsTheValves) {
    full();
    if (HasFatalFailure()) return;
    struct Case {
        int a, b, c;
        bool turns;
    };
    for (const Case& k : {Case{5, 6, 2, true}, Case{5, 6, 1, false}, Case{1, 1, 1, false}, Case{4, 6, 2, false}}) {
        SCOPED_TRACE(std::to_string(k.a) + std::to_string(k.b) + std::to_string(k.c));
        advance(0.6);
        sewer().animKA->gotoAndStop(k.a);
        sewer().animKB->gotoAndStop(k.b);
        sewer().animKC->gotoAndStop(k.c);
        sewer().animKolo->gotoAndPlay(5);
        clearRecords();
        sewer().onAnimLabel(sewer().animKolo.get(), "TestKola");
        if (k.turns) {
            EXPECT_TRUE(sewer().animKolo->isPlaying());
            EXPECT_EQ(calls("playSound"), std::vector<std::string>{});
        } else {
            EXPECT_EQ(sewer().animKolo->currentFrame(), 1);
            EXPECT_FALSE(sewer().animKolo->isPlaying());
            EXPECT_EQ(soundsOf("Kanalizace/Zachodpaka2Echo"),
                      std::vector<std::string>{R"(playSound("Kanalizace/Zachodpaka2Echo", 0.4))"});
            EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{"rekniNevim(2)"});
        }
    }
    // A valve's reset label brings it back to its first frame.
    sewer().onAnimLabel(nullptr, "KB1");
    EXPECT_EQ(sewer().animKB->currentFrame(), 1);
}

TEST_F(KanalizacePlay, TapsAndLabelsOutOfTurn) {
    full();
    if (HasFatalFailure()) return;

    // The hatch before it opened: a don't-know, nothing switched off.
    sewer().onAnimLabel(nullptr, "Kohout2On");
    const auto before = enabledSensors();
    clearRecords();
    tap("Poklop");
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{"rekniNevim(2)"});
    EXPECT_EQ(enabledSensors(), before);
    EXPECT_FALSE(heard(R"(play("Skret"))"));

    // The ball.
    advance(0.6);
    tap("Koule");
    EXPECT_EQ(lastCall("rekniNevim"), "rekniNevim(0)");

    // Water up before the tap was closed: the tap goes off.
    sewer().onAnimLabel(nullptr, "KohHubOn");
    ASSERT_TRUE(enabled("Kohout1"));
    sewer().onAnimLabel(nullptr, "Voda1");
    EXPECT_FALSE(enabled("Kohout1"));
    EXPECT_EQ(sewer().animVodaA->currentFrame(), 1);

    // Closed: tank A goes to its second stage with its water surface in the same phase.
    sewer().onAnimLabel(nullptr, "KohHubOn");
    advance(0.6);
    clearRecords();
    tap("Kohout1");
    EXPECT_TRUE(table().vodaZavrena);
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{});
    advance(0.6);
    tap("Kohout1");
    EXPECT_EQ(calls("play"), (std::vector<std::string>{R"(play("Kohout1"))", R"(play("Kohout1"))"}));
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{"rekniNevim(0)"}) << "closed already";
    advance(0.3);
    display::TimelineMovie* inner = innermostOfTankA();
    ASSERT_TRUE(inner);
    const int phase = inner->currentFrame();
    sewer().onAnimLabel(nullptr, "Voda1");
    EXPECT_EQ(sewer().animVodaA->currentFrame(), 2);
    ASSERT_TRUE(innermostOfTankA());
    EXPECT_EQ(innermostOfTankA()->currentFrame(), phase);
    EXPECT_TRUE(innermostOfTankA()->isPlaying());

    // The hatch opens once per shared state.
    clearRecords();
    sewer().onAnimLabel(nullptr, "PoklopOn");
    EXPECT_EQ(calls("play"), std::vector<std::string>{R"(play("Poklop"))"});
    sewer().onAnimLabel(nullptr, "PoklopOn");
    EXPECT_EQ(calls("play"), std::vector<std::string>{R"(play("Poklop"))"});

    // The upper plug before tank B was drained has no plug movie there.
    sewer().onAnimLabel(nullptr, "SpuntNahore");
    advance(0.6);
    clearRecords();
    tap("SpuntNahore");
    EXPECT_EQ(calls("rekniNevim"), std::vector<std::string>{"rekniNevim(2)"});

    // The walk stop: the camera goes down and, 6.5 s later, back the other way.
    clearRecords();
    tap("P2");
    sewer().animSkret->stop();  // the gnome stays, so the scene does
    advance(6.4);
    EXPECT_FALSE(heard("weekFocusTo(0, 1.1240790165452152, 0.25490196078431365, 5)"));
    advance(0.2);
    EXPECT_TRUE(heard("weekFocusTo(0, 1.1240790165452152, 0.25490196078431365, 5)")) << dump();
}

TEST_F(KanalizacePlay, ShapesWithoutTheGnomeOrTheMachinesIgnoreTheirLabels) {
    table().vodaZavrena = true;
    table().poklop2 = true;
    for (const char* arrival : {"Lednicka", "Strojovna"}) {
        SCOPED_TRACE(arrival);
        if (std::string(arrival) == "Lednicka") {
            boot("Kanalizace", arrival);
        } else {
            core::Global::instance().zatmeni(true, 0.1, "Kanalizace", arrival, true);
            for (int i = 0; i < 120 && !heard(R"(startScene("Kanalizace", "Strojovna"))"); ++i) advance(1.0 / 60);
            ASSERT_TRUE(untilScene("Kanalizace")) << dump();
        }
        ASSERT_TRUE(scene<Kanalizace>());
        clearRecords();
        for (const char* label : kLabels) sewer().onAnimLabel(nullptr, label);
        EXPECT_EQ(enabledSensors(), std::string(arrival) == "Lednicka" ? std::vector<std::string>{}
                                                                      : std::vector<std::string>{"SpuntNahore"});
        EXPECT_EQ(calls("play"), std::vector<std::string>{}) << dump();
    }
}

}  // namespace
