// The logo scene played on the synthetic level set: the first start on to the intro (whose way
// to the hub asteroid IntroTest plays), the exit by the save's resume slot, taps before and after the logo rests, and
// the logo as the player sees it once the fade-in is over.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "States.h"
#include "display/Hvezdy.h"
#include "host/display/Stage.h"
#include "scenes/Logo.h"
#include "support/Golden.h"
#include "support/Playthrough.h"

namespace {

class LogoPlay : public km2test::Playthrough {
protected:
    // Boots at the logo and plays it to its exit; the tap comes once the logo rests.
    void playToExit(std::int32_t resumeLevel) {
        boot("Logo", "", {.resumeLevel = resumeLevel});
        advance(1.7);
        ASSERT_TRUE(until("Logo")) << dump();
        tap("Logo");
        ASSERT_TRUE(until("LogoPryc")) << dump();
    }
};

TEST_F(LogoPlay, AFirstStartGoesOnToTheIntro) {
    boot("Logo");
    // Set-up: the ambience rises over 6 s, the fade from black takes 1.6 s, the logo is off.
    EXPECT_TRUE(heard(R"(startScene("Logo", null))")) << dump();
    EXPECT_TRUE(heard(R"(playAtmoLoop("Logo/K2Intro", 1, 6))")) << dump();
    EXPECT_TRUE(heard("zatmeni(false, 1.6, null, null, false)")) << dump();
    EXPECT_EQ(enabledSensors(), std::vector<std::string>{});
    EXPECT_TRUE(calls("addAchievement").empty()) << "the logo has no level slot";
    EXPECT_EQ(display::Hvezdy::speed, 0);
    EXPECT_EQ(display::Hvezdy::rotSpeed, 0.0001);
    ASSERT_TRUE(scene<scenes::Logo>());
    EXPECT_FALSE(scenes::Scene::_layerBoky->visible()) << "the logo floats on stars from edge to edge";

    // The fade's end starts the logo; it comes to rest at its label and can be tapped.
    ASSERT_TRUE(until("onZatmeni")) << dump();
    EXPECT_TRUE(heard(R"(play("Logo"))"));
    ASSERT_TRUE(until("Logo")) << dump();
    EXPECT_EQ(calls("stop").size(), 1u) << dump();
    EXPECT_EQ(enabledSensors(), std::vector<std::string>{"Logo"});

    clearRecords();
    tap("Logo");
    EXPECT_TRUE(logged("RELEASED Logo"));
    EXPECT_EQ(records(), (std::vector<std::string>{R"(play("Logo"))", R"(volumeAtmoLoop("Logo/K2Intro", 0.5, 6))"}))
        << dump();

    // The exit: a new game goes to the intro and keeps the ambience, which the intro fades out.
    ASSERT_TRUE(until("LogoPryc")) << dump();
    EXPECT_TRUE(heard(R"(zatmeni(true, 0.9, "Intro", "Logo", false))")) << dump();
    ASSERT_TRUE(untilScene("Intro")) << dump();
    EXPECT_TRUE(heard(R"(startScene("Intro", "Logo"))")) << dump();
    EXPECT_TRUE(heard(R"(stopAtmoLoop("Logo/K2Intro", 6))")) << dump();
    EXPECT_EQ(calls("addAchievement"), std::vector<std::string>{R"(addAchievement("Intro"))"});

    EXPECT_TRUE(heard("zatmeni(false, 3.6, null, null, false)")) << dump();
}

// The intro after the real logo (not the stand-in): the logo's level has been loaded and released
// before the intro's, and the intro still plays its opening through to its exit.
TEST_F(LogoPlay, TheIntroAfterTheLogoPlaysThroughToItsExit) {
    playToExit(0);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(untilScene("Intro")) << dump();
    ASSERT_TRUE(until("PristaniStart")) << dump();
    ASSERT_TRUE(until("UfonTrha")) << dump();
    tap("Bouda");
    ASSERT_TRUE(until("UfouniPryc")) << dump();
    fadeEnd();
    fadeEnd();
    ASSERT_TRUE(until("Leti")) << dump();
    fadeEnd();
    ASSERT_TRUE(until("RaketyMizi")) << dump();
    ASSERT_TRUE(untilScene("Poklop")) << dump();
}

struct ResumeCase {
    std::int32_t slot;
    const char* next;
    bool ambienceFaded;
};

class LogoResume : public LogoPlay, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(LogoResume, TheSavedResumeSlotDecidesTheNextScene) {
    const ResumeCase& c = GetParam();
    playToExit(c.slot);
    if (HasFatalFailure()) return;
    const std::string exit = std::string("zatmeni(true, 0.9, \"") + c.next + "\", \"Logo\", " +
                             (c.ambienceFaded ? "true" : "false") + ")";
    EXPECT_TRUE(heard(exit)) << dump();
    ASSERT_TRUE(untilScene(c.next)) << dump();
    EXPECT_TRUE(heard(std::string("startScene(\"") + c.next + "\", \"Logo\")")) << dump();
}

// A new game (0), levels of the table (1, 10), after the ending (12) and no slot (-1).
INSTANTIATE_TEST_SUITE_P(Slots, LogoResume,
                         ::testing::Values(ResumeCase{0, "Intro", false}, ResumeCase{1, "Poklop", true},
                                           ResumeCase{10, "Majak", true}, ResumeCase{12, "Intro", false},
                                           ResumeCase{-1, "Intro", false}),
                         // "Slot10ToMajak", "NoSlotToIntro"
                         [](const ::testing::TestParamInfo<ResumeCase>& info) {
                             const ResumeCase& c = info.param;
                             return (c.slot < 0 ? std::string("NoSlot") : "Slot" + std::to_string(c.slot)) + "To" +
                                    c.next;
                         });

TEST_F(LogoPlay, BeforeTheLogoRestsItCannotBeTappedAndTheBackgroundOnlyLogs) {
    boot("Logo");
    advance(1.7);
    EXPECT_FALSE(enabled("Logo"));
    clearRecords();
    tap("BG");
    EXPECT_TRUE(logged("RELEASED BG"));
    EXPECT_EQ(calls("volumeAtmoLoop"), std::vector<std::string>{});
    EXPECT_EQ(calls("play"), std::vector<std::string>{});
}

TEST_F(LogoPlay, TheLogoAfterItsFadeIn) {
    std::string why;
    if (!useGl(&why)) GTEST_SKIP() << "no EGL/OpenGL 3.3 context: " << why;
    runtime.stage().setStageSize(320, 240);
    boot("Logo");
    advance(1.7);  // the fade from black is over; the logo starts
    EXPECT_TRUE(km2test::matchesGolden(*screenshot(), "logo_after_fade_in"));
}

}  // namespace
