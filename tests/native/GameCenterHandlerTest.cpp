// The extension's native side through its function table, as the script side calls it: the
// sign-in state machine on virtual time, achievements, the return-object store, the cloud store
// and the safe-area query, over scripted platform services.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "host/events/StatusEvent.h"
#include "host/external/ExtensionContext.h"
#include "host/platform/Platform.h"
#include "host/platform/ViewController.h"
#include "lang/Function.h"
#include "native/GameCenterExtension.h"
#include "native/GameCenterHandler.h"
#include "net/zorovovirezud/ANETolvaneIOS/GCAchievement.h"
#include "net/zorovovirezud/ANETolvaneIOS/GCLocalPlayer.h"
#include "net/zorovovirezud/ANETolvaneIOS/GameCenter.h"
#include "support/ExtensionFixture.h"

namespace {

using host::external::ExtensionContext;
using host::external::TypedVector;
using km2test::FakeGameService;
using net::zorovovirezud::ANETolvaneIOS::GCAchievement;
using net::zorovovirezud::ANETolvaneIOS::GCLocalPlayer;

// Each test gets a fresh extension context with a status listener attached, over the base
// fixture's scripted services. Status events are recorded with the virtual time at which they
// arrive.
class GameCenterHandlerTest : public km2test::ExtensionFixture {
protected:
    // init runs first because it defines the value classes that the handler's results are built
    // from. Creating the context then makes its handler the current one.
    GameCenterHandlerTest() {
        // The value classes are the facade's; its init defines them. Here the context is our own.
        net::zorovovirezud::ANETolvaneIOS::GameCenter::init();
        context = ExtensionContext::createExtensionContext(native::GameCenterExtension::kExtensionID, "GameCenter");
        listen(context);
    }

    // Every listened context appends to the same events list, so a test sees the events of all of
    // them in arrival order.
    void listen(const lang::Ref<ExtensionContext>& ctx) {
        ctx->addEventListener(host::events::StatusEvent::STATUS, lang::Function([this](host::events::StatusEvent* e) {
                                  events.push_back(Event{rt.getTimer(), e->level(), e->code()});
                              }));
    }

    // Runs the virtual clock to `ms`, delivering status events as they are queued.
    void runUntil(double ms) {
        // Completions already queued run at the current time before the clock moves. The clock
        // then advances in steps of at most 10 ms and runs completions after each step, so events
        // are seen only at step boundaries. For example, from 0 a target of 25 steps to 10, 20 and
        // 25.
        rt.runCompletions();
        while (rt.now() < ms) {
            rt.advance(std::min(10.0, ms - rt.now()));
            rt.runCompletions();
        }
    }

    // One status event: the virtual time in whole milliseconds, plus its level and code strings.
    // Equality compares all three.
    struct Event {
        std::int32_t at;
        std::string level;
        std::string code;
        bool operator==(const Event&) const = default;
    };
    // Lets gtest print Event values when a comparison of event lists fails.
    friend std::ostream& operator<<(std::ostream& os, const Event& e) {
        return os << e.at << " " << e.level << " '" << e.code << "'";
    }

    lang::Ref<ExtensionContext> context;
    std::vector<Event> events;
};

// The table must list exactly these names in this order, and a name outside it throws
// ArgumentError.
TEST_F(GameCenterHandlerTest, RegistersElevenFunctionsAndTheNewestContextTakesOver) {
    const NXNamedFunction* table = native::GameCenterExtension::functionMap();
    std::vector<std::string> names;
    for (unsigned i = 0; i < native::GameCenterExtension::kFunctionCount; ++i) names.push_back(table[i].name);
    EXPECT_EQ(names, (std::vector<std::string>{"GC_isSupported", "GC_authenticateLocalPlayer", "GC_getLocalPlayer",
                                               "GC_reportAchievement", "GC_getAchievements", "GC_getStoredAchievements",
                                               "TD_isCloudSupported", "TD_iCloudStore", "TD_iCloudGetValue",
                                               "TD_iCloudSync", "TD_hasSafeArea"}));
    EXPECT_THROW(context->call("GC_showStandardAchievements"), lang::ArgumentError);

    // Creating a second context replaces the current handler, and calls through the first context
    // then route through it. So the first sign-in's event goes to the second context, which has no
    // listener yet, and is lost. Once the second context is listened to, the same call's event is
    // seen.
    const auto firstHandler = native::GameCenterExtension::currentHandler();
    auto second = ExtensionContext::createExtensionContext(native::GameCenterExtension::kExtensionID, "Other");
    EXPECT_NE(native::GameCenterExtension::currentHandler(), firstHandler);
    // A call through the first context uses the newest handler, whose events go to the newest
    // context.
    gameService->player->authenticated = true;
    context->call("GC_authenticateLocalPlayer");
    runUntil(0);
    EXPECT_TRUE(events.empty());
    listen(second);
    context->call("GC_authenticateLocalPlayer");
    runUntil(0);
    EXPECT_EQ(events, (std::vector<Event>{{0, "LocalPlayerAuthenticated", ""}}));
}

TEST_F(GameCenterHandlerTest, IsSupportedNeedsTheGameServiceAndSystemVersion4Point1) {
    const struct {
        const char* version;
        bool service;
        bool supported;
    } cases[] = {
        {"4.0.2", true, false}, {"4.1", true, true}, {"4.1.1", true, true}, {"4", true, false},
        {"10.3", true, true},   {"17.0", false, false},
    };
    for (const auto& c : cases) {
        device->setSystemVersion(c.version);
        if (!c.service) host::platform::Platform::install(nullptr, cloud, device);
        EXPECT_EQ(context->call("GC_isSupported"), lang::Value(c.supported)) << c.version;
    }
    EXPECT_EQ(systemLogLines("GKLocalPlayer").back(), "GKLocalPlayer not found");
}

// Without a player, the answer is an immediate failure, and an already signed-in player gets an
// immediate success. Both answers are queued rather than delivered inside the call, and no sign-in
// is started on the service.
TEST_F(GameCenterHandlerTest, SignInWithoutPlayerOrAlreadySignedInAnswersAtOnce) {
    gameService->hasPlayer = false;
    context->call("GC_authenticateLocalPlayer");
    EXPECT_TRUE(events.empty()) << "status events never arrive inside the call";
    gameService->hasPlayer = true;
    gameService->player->authenticated = true;
    context->call("GC_authenticateLocalPlayer");
    runUntil(20000);
    EXPECT_EQ(events, (std::vector<Event>{{0, "LocalPlayerNotAuthenticated", "No local player"},
                                          {0, "LocalPlayerAuthenticated", ""}}));
    EXPECT_EQ(gameService->player->signInStarts, 0);
}

// The service answers after 2000 ms, and the 15000 ms timer still reports on its own, so one start
// gives two events. The second start happens at 16000 and the service never answers, so only the
// timer reports, at 31000 = 16000 + 15000.
TEST_F(GameCenterHandlerTest, SignInAnsweredByTheServiceReportsTwiceAndTheTimerAlone) {
    gameService->signInAnswers.push_back({2000.0, true, nullptr, std::nullopt});
    context->call("GC_authenticateLocalPlayer");
    EXPECT_TRUE(native::GameCenterExtension::currentHandler()->showAuthenticateView());
    runUntil(16000);
    EXPECT_EQ(events, (std::vector<Event>{{2000, "LocalPlayerAuthenticated", ""}, {15000, "LocalPlayerAuthenticated", ""}}));

    // A start the service never answers: one result, from the timer.
    events.clear();
    gameService->player->authenticated = false;
    context->call("GC_authenticateLocalPlayer");
    runUntil(32000);
    EXPECT_EQ(events, (std::vector<Event>{{31000, "LocalPlayerNotAuthenticated", ""}}));
    EXPECT_FALSE(native::GameCenterExtension::currentHandler()->showAuthenticateView());
}

// The service's error text becomes the failure event's code and is written to the system log. The
// timer's later result has an empty code.
TEST_F(GameCenterHandlerTest, SignInFailureCarriesTheErrorDescription) {
    gameService->signInAnswers.push_back({1000.0, false, nullptr, host::platform::ServiceError{"The user cancelled."}});
    context->call("GC_authenticateLocalPlayer");
    runUntil(15000);
    EXPECT_EQ(events, (std::vector<Event>{{1000, "LocalPlayerNotAuthenticated", "The user cancelled."},
                                          {15000, "LocalPlayerNotAuthenticated", ""}}));
    EXPECT_EQ(systemLogLines("GC:authenticatePlayerHandler failed"),
              (std::vector<std::string>{"GC:authenticatePlayerHandler failed with error: The user cancelled."}));
}

// The service answers at 500 ms with a view to show and no outcome, and the view is presented,
// animated, on the root controller. While the view is up, the timer's expiry is logged and
// ignored, so no event arrives.
TEST_F(GameCenterHandlerTest, SignInViewIsShownTheTimerWaitsForItAndItIsShownAgainLater) {
    auto view = lang::make<host::platform::ViewController>(host::platform::ViewController::baseClass());
    gameService->signInAnswers.push_back({500.0, false, view, std::nullopt});
    context->call("GC_authenticateLocalPlayer");
    runUntil(20000);
    const auto& root = device->rootViewController();
    ASSERT_EQ(root->presented().size(), 1u);
    EXPECT_EQ(root->presented()[0].controller, view);
    EXPECT_TRUE(root->presented()[0].animated);
    EXPECT_TRUE(native::GameCenterExtension::currentHandler()->authenticateViewPresent());
    EXPECT_TRUE(events.empty()) << "no event while the view is up, and the timer is ignored";
    EXPECT_EQ(systemLogLines("GC:authenticateTimeout"),
              (std::vector<std::string>{
                  "GC:authenticateTimeout: authenticateView is present now - ignore authenticate timeout"}));

    // The player is done with the view: its outcome follows.
    gameService->callBack(false);
    runUntil(20100);
    EXPECT_EQ(events, (std::vector<Event>{{20000, "LocalPlayerNotAuthenticated", ""}}));

    // A later start presents the kept view again: no new start of the service, no timer.
    context->call("GC_authenticateLocalPlayer");
    runUntil(40000);
    EXPECT_EQ(root->presented().size(), 2u);
    EXPECT_EQ(gameService->player->signInStarts, 1);
    EXPECT_EQ(events.size(), 1u);
}

// Without a signed-in player, the call returns null and queues NotAuthenticated. A null nickname
// makes the conversion fail, and that also returns null. The system log must never contain the
// player's id.
TEST_F(GameCenterHandlerTest, LocalPlayerNeedsASignedInPlayer) {
    EXPECT_TRUE(context->call("GC_getLocalPlayer").isNull());
    gameService->player->authenticated = true;
    auto player = context->call("GC_getLocalPlayer").as<GCLocalPlayer>();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->id, "G:1234");
    EXPECT_EQ(player->alias, "Gnome");
    gameService->player->nickname = nullptr;  // a missing value fails the conversion: nothing
    EXPECT_TRUE(context->call("GC_getLocalPlayer").isNull());
    runUntil(0);
    EXPECT_EQ(events, (std::vector<Event>{{0, "NotAuthenticated", ""}}));
    for (const auto& line : systemLog) EXPECT_EQ(line.find("G:1234"), std::string::npos) << line;
}

// The first report, made before sign-in, only queues NotAuthenticated. The script side passes a
// fraction, which the service receives as a percentage: 1.0 becomes 100 and 0.5 becomes 50. A
// report error from the service gives AchievementNotReported.
TEST_F(GameCenterHandlerTest, ReportsAchievements) {
    context->call("GC_reportAchievement", "Poklop", 1.0, false);
    gameService->player->authenticated = true;
    context->call("GC_reportAchievement", "Poklop", 1.0, false);
    context->call("GC_reportAchievement", "Les", 0.5, true);
    gameService->reportError = host::platform::ServiceError{"offline"};
    context->call("GC_reportAchievement", "Nora", 1.0, false);
    // Arguments of the wrong kind, or too few: nothing, no event.
    EXPECT_TRUE(context->call("GC_reportAchievement", 3, 1.0, false).isNull());
    EXPECT_TRUE(context->call("GC_reportAchievement", "Les", "1", false).isNull());
    EXPECT_TRUE(context->call("GC_reportAchievement", "Les").isNull());
    runUntil(100);
    // The immediate answer arrives at 0, and the service's outcomes arrive one 10 ms step later.
    EXPECT_EQ(events, (std::vector<Event>{{0, "NotAuthenticated", ""},
                                          {10, "AchievementReported", ""},
                                          {10, "AchievementReported", ""},
                                          {10, "AchievementNotReported", ""}}));
    ASSERT_EQ(gameService->reported.size(), 3u);
    EXPECT_EQ(gameService->reported[0].identifier, "Poklop");
    EXPECT_EQ(gameService->reported[0].percentComplete, 100.0);
    EXPECT_FALSE(gameService->reported[0].showsCompletionBanner);
    EXPECT_EQ(gameService->reported[1].percentComplete, 50.0);
    EXPECT_TRUE(gameService->reported[1].showsCompletionBanner);
}

TEST_F(GameCenterHandlerTest, LoadedAchievementsAreStoredUntilFetchedOnce) {
    gameService->player->authenticated = true;
    gameService->loadResult = std::vector<host::platform::Achievement>{{"Intro", 100.0, false}, {"Les", 25.0, false}};
    context->call("GC_getAchievements");
    runUntil(100);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].level, "LoadAchievementsComplete");
    const std::string key = events[0].code;
    EXPECT_EQ(native::GameCenterExtension::currentHandler()->storedObjects(), 1u);

    auto list = context->call("GC_getStoredAchievements", key).as<TypedVector>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->elementClass(), GCAchievement::kClassName);
    ASSERT_EQ(list->size(), 2u);
    auto first = list->get(0).as<GCAchievement>();
    auto second = list->get(1).as<GCAchievement>();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->id, "Intro");
    EXPECT_EQ(first->value, 1.0);
    EXPECT_EQ(second->value, 0.25);
    // Fetching removes the entry, so the same key then gives null.
    EXPECT_TRUE(context->call("GC_getStoredAchievements", key).isNull()) << "fetched once";

    // A failed load, a load without a list, and a load without a signed-in player.
    events.clear();
    gameService->loadError = host::platform::ServiceError{"offline"};
    context->call("GC_getAchievements");
    gameService->loadError.reset();
    gameService->loadResult.reset();
    context->call("GC_getAchievements");
    gameService->player->authenticated = false;
    context->call("GC_getAchievements");
    runUntil(200);
    EXPECT_EQ(events, (std::vector<Event>{{100, "NotAuthenticated", ""},
                                          {110, "LoadAchievementsFailed", ""},
                                          {110, "LoadAchievementsFailed", ""}}));
}

// Reseeding the C library's generator makes it return the same number twice, so the second key
// would collide with the live first one, and the store must pick another. Keys are plain decimal
// numbers. Each read is logged with its key and removes the object.
TEST_F(GameCenterHandlerTest, ReturnObjectStoreNeverReusesALiveKey) {
    auto handler = native::GameCenterExtension::currentHandler();
    ::srandom(7);
    const std::string first = handler->storeReturnObject({});
    ::srandom(7);  // the generator would give the same number again
    const std::string second = handler->storeReturnObject({});
    EXPECT_NE(first, second);
    EXPECT_EQ(std::to_string(std::strtol(first.c_str(), nullptr, 10)), first) << "keys are decimal numbers";
    EXPECT_TRUE(handler->getReturnObject(first).has_value());
    EXPECT_FALSE(handler->getReturnObject(first).has_value());
    EXPECT_EQ(systemLogLines("getReturnObject:").back(), "getReturnObject:" + first);
}

// Storing writes without synchronising and returns true, and a key never stored reads as null. The
// text read back has exactly the stored length. Sync returns the cloud's own answer, and a
// non-string value is refused with null. With no cloud installed, support is false, reads give
// null and sync gives false.
TEST_F(GameCenterHandlerTest, CloudStoreCalls) {
    const std::string save = "AQAAAAIAAAA=";  // a save's Base64 text: 12 characters, one "="
    EXPECT_EQ(context->call("TD_isCloudSupported"), lang::Value(true));
    EXPECT_TRUE(context->call("TD_iCloudGetValue", "k2save.bin").isNull()) << "never stored";
    EXPECT_EQ(context->call("TD_iCloudStore", "k2save.bin", save), lang::Value(true));
    EXPECT_EQ(cloud->synchronizations, 0) << "storing does not synchronise";
    const lang::Value read = context->call("TD_iCloudGetValue", "k2save.bin");
    EXPECT_EQ(read, lang::Value(save));
    EXPECT_EQ(read.stringRef().size(), 12u) << "no terminating zero crosses the bridge";
    EXPECT_EQ(context->call("TD_iCloudSync"), lang::Value(true));
    cloud->synchronizeAnswer = false;
    EXPECT_EQ(context->call("TD_iCloudSync"), lang::Value(false));
    EXPECT_TRUE(context->call("TD_iCloudStore", "k2save.bin", 5).isNull());

    host::platform::Platform::install(gameService, nullptr, device);
    EXPECT_EQ(context->call("TD_isCloudSupported"), lang::Value(false));
    EXPECT_TRUE(context->call("TD_iCloudGetValue", "k2save.bin").isNull());
    EXPECT_EQ(context->call("TD_iCloudSync"), lang::Value(false));
}

// A safe area needs both system version 11 or later and a non-zero bottom inset. So 10.3 with an
// inset and 12.4.1 without one both give false.
TEST_F(GameCenterHandlerTest, SafeAreaFromSystemVersion11WithABottomInset) {
    const struct {
        const char* version;
        double inset;
        bool safeArea;
    } cases[] = {{"10.3", 34.0, false}, {"11.0", 34.0, true}, {"12.4.1", 0.0, false}, {"50.0", 0.0, false}};
    for (const auto& c : cases) {
        device->setSystemVersion(c.version);
        device->setSafeAreaInsetBottom(c.inset);
        EXPECT_EQ(context->call("TD_hasSafeArea"), lang::Value(c.safeArea)) << c.version << " " << c.inset;
    }
}

TEST(GameCenterHandlerVersionTest, ComparesVersionsPartByPart) {
    const struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {{"4.0.2", "4.1", -1}, {"4.1", "4.1", 0}, {"10.3", "4.1", 1}, {"4", "4.1", -1}, {"4.1.0", "4.1", 1}};
    for (const auto& c : cases) {
        const int r = native::GameCenterHandler::compareVersions(c.a, c.b);
        // Reduces r to -1, 0 or 1 before comparing, since only its sign is checked.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

}  // namespace
