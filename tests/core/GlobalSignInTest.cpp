// Sign-in to the game service with one retry, and achievements when the service fails: the
// shell's global state against the real extension with a scripted game service.

#include <gtest/gtest.h>

#include "States.h"
#include "core/Global.h"
#include "gui/Menu.h"
#include "net/zorovovirezud/ANETolvaneIOS/GameCenter.h"
#include "support/ExtensionFixture.h"

namespace {

using core::Global;
using net::zorovovirezud::ANETolvaneIOS::GameCenter;

class GlobalSignIn : public km2test::ExtensionFixture {
protected:
    // Lets the scripted answers arrive.
    void settle() {
        for (int i = 0; i < 10; ++i) {
            rt.advance(50);
            rt.runCompletions();
        }
    }
    // The service's answers to the next sign-in starts.
    void answers(std::initializer_list<bool> signedIn) {
        for (bool ok : signedIn) {
            km2test::FakeGameService::SignInAnswer a;
            a.signedIn = ok;
            gameService->signInAnswers.push_back(a);
        }
    }
    int signInStarts() const { return gameService->player ? gameService->player->signInStarts : 0; }
    bool tracedLine(const std::string& text) const {
        for (const auto& line : traced.lines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(GlobalSignIn, AFailureIsRetriedOnceAndASecondEndsTheSignIn) {
    answers({false, false, true});
    Global::instance();
    settle();
    EXPECT_EQ(signInStarts(), 2);
    EXPECT_FALSE(GameCenter::isAuthenticated());
    EXPECT_TRUE(tracedLine("  localPlayerNotAuthenticated retry:2"));
    EXPECT_EQ(GameCenter::localPlayerAuthenticated->numListeners(), 0u);
    EXPECT_EQ(GameCenter::localPlayerNotAuthenticated->numListeners(), 0u);
}

TEST_F(GlobalSignIn, AFailureThenASuccessSignsIn) {
    answers({false, true});
    Global::instance();
    settle();
    EXPECT_EQ(signInStarts(), 2);
    EXPECT_TRUE(GameCenter::isAuthenticated());
    EXPECT_TRUE(tracedLine("  localPlayerAuthenticated true"));
    EXPECT_TRUE(tracedLine("  id: (withheld)  alias: Gnome"));
    EXPECT_FALSE(tracedLine("G:1234"));  // the player's identifier stays out of the logs
    EXPECT_EQ(GameCenter::localPlayerNotAuthenticated->numListeners(), 0u);
}

TEST_F(GlobalSignIn, WithoutAGameServiceTheSignInEndsQuietly) {
    device->setSystemVersion("3.0");  // too old for the game service
    Global::instance();
    settle();
    EXPECT_FALSE(GameCenter::isAuthenticated());
    EXPECT_EQ(signInStarts(), 0);
    EXPECT_TRUE(tracedLine("Game Kit is not supported on this device."));
    EXPECT_EQ(GameCenter::localPlayerAuthenticated->numListeners(), 0u);
    // Achievements still record the progress.
    Global::instance().guiMenu = lang::make<gui::Menu>();
    Global::addAchievement("Snekoun");
    EXPECT_EQ(game::States::resumeLevel, 2);
    EXPECT_EQ(game::States::maxLevel, 2);
}

TEST_F(GlobalSignIn, AchievementsAreReportedAndAFailingReportLosesNoProgress) {
    answers({true});
    Global::instance();
    settle();
    ASSERT_TRUE(GameCenter::isAuthenticated());
    Global::instance().guiMenu = lang::make<gui::Menu>();

    Global::addAchievement("Poklop");
    settle();
    ASSERT_EQ(gameService->reported.size(), 1u);
    EXPECT_EQ(gameService->reported[0].identifier, "Poklop");
    EXPECT_EQ(gameService->reported[0].percentComplete, 100.0);
    EXPECT_EQ(game::States::resumeLevel, 1);
    EXPECT_EQ(game::States::maxLevel, 1);

    // The service side goes away while the player counts as signed in: the report throws.
    GameCenter::context()->dispose();
    Global::addAchievement("Kompotarna");
    EXPECT_EQ(game::States::resumeLevel, 4);
    EXPECT_EQ(game::States::maxLevel, 4);
    EXPECT_TRUE(tracedLine("[GLOBAL] achievement Kompotarna not reported: "));

    // The ending has slot 12, which the menu ignores; an unknown name counts as slot 0.
    Global::addAchievement("Konec");
    EXPECT_EQ(game::States::resumeLevel, 12);
    EXPECT_EQ(game::States::maxLevel, 4);
    Global::addAchievement("Atlantis");
    EXPECT_EQ(game::States::resumeLevel, 0);
}

}  // namespace
