// The ending played on the synthetic level set: from the lighthouse's exit through the four cuts,
// the last achievement and the credits to the logo, and the credits cut short by leaving.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "States.h"
#include "core/Global.h"
#include "display/Hvezdy.h"
#include "scenes/Konec.h"
#include "support/Playthrough.h"

namespace {

using Names = std::vector<std::string>;

class KonecPlay : public km2test::Playthrough {
protected:
    scenes::Konec& konec() { return *scene<scenes::Konec>(); }
    std::int32_t shot() { return konec()._layerScene->currentFrame(); }
};

TEST_F(KonecPlay, FromTheLighthouseThroughTheCutsAndTheCreditsToTheLogo) {
    boot("Konec", "Majak", {.resumeLevel = 11, .maxLevel = 11});
    ASSERT_TRUE(scene<scenes::Konec>());
    EXPECT_TRUE(heard(R"(playSound("Konec/KelpmoorOutro2", 1))")) << dump();
    EXPECT_TRUE(calls("playAtmoLoop").empty());
    EXPECT_TRUE(heard("zatmeni(false, 3.6, null, null, false)")) << dump();
    EXPECT_FALSE(scenes::Scene::_layerBoky->visible()) << "the flight runs the stars across the whole window";
    EXPECT_EQ(enabledSensors(), Names{});
    EXPECT_TRUE(enabled("BG"));
    EXPECT_EQ(display::Hvezdy::rotSpeed, 0);
    EXPECT_EQ(display::Hvezdy::speed, (display::Hvezdy::defaultSpeed() + 0.0000005) * -10);
    EXPECT_TRUE(calls("addAchievement").empty());

    // The end of the opening fade ("Majak") changes nothing.
    fadeEnd();
    EXPECT_EQ(shot(), 1);

    // "Tma1": black, then the rocket's movie starts and the stars turn slowly.
    ASSERT_TRUE(until("Tma1")) << dump();
    EXPECT_EQ(calls("zatmeni").back(), R"(zatmeni(true, 1.2, null, "Let1", false))");
    fadeEnd();
    EXPECT_EQ(calls("zatmeni").back(), R"(zatmeni(false, 0.9, null, "Let1B", false))");
    EXPECT_TRUE(dynamic_cast<display::TimelineMovie*>(konec()._layerScene->getChildAt(0))->isPlaying());
    EXPECT_EQ(display::Hvezdy::rotSpeed, 0.0001);
    EXPECT_EQ(display::Hvezdy::speed, 0);
    fadeEnd();
    EXPECT_EQ(shot(), 1) << "the fade back in is no cut";

    // "Let1": the flight, stars rushing past at full size.
    ASSERT_TRUE(until("Let1")) << dump();
    EXPECT_EQ(calls("zatmeni").back(), R"(zatmeni(true, 1.2, null, "Odlet", false))");
    fadeEnd();
    EXPECT_EQ(shot(), 2);
    EXPECT_EQ(display::Hvezdy::rotSpeed, 0);
    EXPECT_EQ(display::Hvezdy::speed, (display::Hvezdy::defaultSpeed() + 0.00000025) * -250);

    // "Usina": asleep on the way.
    ASSERT_TRUE(until("Usina")) << dump();
    EXPECT_EQ(calls("zatmeni").back(), R"(zatmeni(true, 2.4, null, "Let2", false))");
    fadeEnd();
    EXPECT_EQ(shot(), 3);
    EXPECT_FALSE(scenes::Scene::_layerBoky->visible());
    EXPECT_EQ(display::Hvezdy::rotSpeed, 0.0001);
    EXPECT_EQ(display::Hvezdy::speed, 0);

    // "PristavaDoma": the fade starts before the achievement; the ending is reached, not saved.
    clearRecords();
    ASSERT_TRUE(until("PristavaDoma")) << dump();
    const int fade = indexOf(R"(zatmeni(true, 1.2, null, "Prilet", false))");
    EXPECT_GE(fade, 0) << dump();
    EXPECT_GT(indexOf(R"(addAchievement("Konec"))"), fade) << dump();
    EXPECT_EQ(game::States::resumeLevel, 12);
    EXPECT_EQ(game::States::maxLevel, 11);
    fadeEnd();
    EXPECT_TRUE(scenes::Scene::_layerBoky->visible());
    EXPECT_EQ(shot(), 4);

    // The credits: the stars' turn eases to 0.001 over 20 s, then towards 0.0003 over 16 s, and
    // the credits movie plays on after the first.
    ASSERT_TRUE(until("Titulky")) << dump();
    const double start = display::Hvezdy::rotSpeed;
    advance(10);
    EXPECT_GT(display::Hvezdy::rotSpeed, start);
    EXPECT_LT(display::Hvezdy::rotSpeed, 0.001);
    clearRecords();
    advance(10.1);
    EXPECT_NEAR(display::Hvezdy::rotSpeed, 0.001, 1e-5);
    ASSERT_TRUE(until("Konec", 1)) << "the credits go on after the first tween: " << dump();
    ASSERT_TRUE(konec().tweenHvezdy);
    EXPECT_EQ(konec().tweenHvezdy->getEndValue("rotSpeed"), 0.0003);
    advance(1.5);
    EXPECT_LT(display::Hvezdy::rotSpeed, 0.001);
    EXPECT_GT(display::Hvezdy::rotSpeed, 0.0003);

    // "Konec2": a long fade to the logo; the outro plays on, the ambience is not faded.
    ASSERT_TRUE(until("Konec2")) << dump();
    EXPECT_EQ(calls("zatmeni").back(), R"(zatmeni(true, 3.8, "Logo", "Konec", false))");
    EXPECT_TRUE(calls("stopAtmoLoop").empty());
    ASSERT_TRUE(untilScene("Logo")) << dump();
    EXPECT_TRUE(heard(R"(startScene("Logo", "Konec"))")) << dump();
}

TEST_F(KonecPlay, LeavingDuringTheCreditsStopsTheirTween) {
    boot("Konec", "Majak");
    ASSERT_TRUE(scene<scenes::Konec>());
    ASSERT_TRUE(until("Titulky", 40)) << dump();
    advance(2);
    ASSERT_TRUE(konec().tweenHvezdy);
    lang::Ref<scenes::Konec> gone(scene<scenes::Konec>());
    core::Global::instance().loadScene("Logo");
    EXPECT_FALSE(gone->tweenHvezdy);
    ASSERT_TRUE(untilScene("Logo")) << dump();
    const double left = display::Hvezdy::rotSpeed;
    clearRecords();
    advance(20);
    EXPECT_EQ(display::Hvezdy::rotSpeed, left) << "no tween turns the stars any more";
    EXPECT_FALSE(gone->_layerScene);
}

}  // namespace
