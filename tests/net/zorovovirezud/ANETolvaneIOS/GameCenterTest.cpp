// The extension facade: its guards, its status-level mapping, cached and uncached reads, and the
// mode without the extension. A scripted native side records every call and queues the status
// events a test asks for; one test runs the facade over the real native side and the desktop
// services.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/external/ExtensionContext.h"
#include "host/external/NativeCallFrame.h"
#include "host/platform/LocalKeyValueStore.h"
#include "host/platform/Platform.h"
#include "lang/Error.h"
#include "lang/Function.h"
#include "lang/Gcc12Quirks.h"
#include "native/GameCenterExtension.h"
#include "net/zorovovirezud/ANETolvaneIOS/GameCenter.h"
#include "net/zorovovirezud/ANETolvaneIOS/InternalMessages.h"
#include "support/ExtensionFixture.h"
#include "support/TemporaryDirectory.h"

namespace {

using host::external::CallFrame;
using net::zorovovirezud::ANETolvaneIOS::GameCenter;
using net::zorovovirezud::ANETolvaneIOS::GCLocalPlayer;
using net::zorovovirezud::ANETolvaneIOS::InternalMessages;

// The scripted native side.
struct Script {
    // Each call is recorded as its name plus its arguments' toString values, comma-separated, so
    // tests compare whole call sequences as strings.
    std::vector<std::string> calls;  // "name(arg,arg)"
    // Answers are keyed by function name; a name with no entry makes the call return null.
    std::map<std::string, lang::Value> answers;
    NXContext context = nullptr;
    int contexts = 0;
};
// Global so that the plain function pointers in the table can reach the current test's script; the
// fixture sets it in its constructor and clears it in its destructor.
Script* gScript = nullptr;

// Index i of this array becomes entry i of gTable, and the name itself is also passed as that
// entry's data pointer.
const char* const kNames[] = {"GC_isSupported",      "GC_authenticateLocalPlayer", "GC_getLocalPlayer",
                              "GC_reportAchievement", "GC_getAchievements",         "GC_getStoredAchievements",
                              "TD_isCloudSupported", "TD_iCloudStore",             "TD_iCloudGetValue",
                              "TD_iCloudSync",       "TD_hasSafeArea"};

// Every native function goes to this one handler, which reads back from data the name it was
// registered with.
NXObject scripted(NXContext, void* data, uint32_t argc, NXObject argv[]) {
    const std::string name = static_cast<const char*>(data);
    std::string call = name + "(";
    // GCC 12 warns falsely about the standard library here (lang/Gcc12Quirks.h).
    KM2_GCC12_QUIET_RESTRICT_BEGIN
    for (uint32_t i = 0; i < argc; ++i) call += (i ? "," : "") + CallFrame::unwrap(argv[i])->toString();
    KM2_GCC12_QUIET_END
    gScript->calls.push_back(call + ")");
    auto it = gScript->answers.find(name);
    // Answers are wrapped anew on each call, so changing the map between calls changes what the
    // next call returns.
    return it == gScript->answers.end() ? nullptr : CallFrame::wrap(it->second);
}

// Sized to match the 11 names; the initializer fills it and hands it to the host.
NXNamedFunction gTable[11];

// Runs once for each context created, so contexts counts creations and context always points at
// the newest one, which status() dispatches to.
void scriptedContextInit(void*, const char*, NXContext ctx, uint32_t* count, const NXNamedFunction** fns) {
    for (int i = 0; i < 11; ++i) gTable[i] = {kNames[i], const_cast<char*>(kNames[i]), &scripted};
    gScript->context = ctx;
    ++gScript->contexts;
    *count = 11;
    *fns = gTable;
}

// The extension initializer registers only the context initializer; no finalizer is set.
void scriptedInit(void**, NXContextInitializer* ci, NXContextFinalizer* cf) {
    *ci = &scriptedContextInit;
    *cf = nullptr;
}

class GameCenterTest : public km2test::ExtensionFixture {
protected:
    // Registering under GameCenter::kExtensionID makes the facade create its context from the
    // script; GC_isSupported defaults to true so guards pass unless a test changes it.
    GameCenterTest() {
        gScript = &script;
        host::external::ExtensionContext::registerExtension(GameCenter::kExtensionID, &scriptedInit, nullptr);
        script.answers["GC_isSupported"] = true;
    }
    ~GameCenterTest() override { gScript = nullptr; }

    // The native side reports a status now; it arrives on the next turn.
    void status(const std::string& level, const std::string& code = "") {
        // The code argument comes before the level; the event is queued, and only runCompletions
        // delivers it to the facade's handlers before status returns.
        ASSERT_EQ(NXDispatchStatusEventAsync(script.context, reinterpret_cast<const uint8_t*>(code.c_str()),
                                             reinterpret_cast<const uint8_t*>(level.c_str())),
                  NX_OK);
        rt.runCompletions();
    }
    // Counts the dispatches of a signal.
    template <class Signal>
    int* count(const lang::Ref<Signal>& signal) {
        // Each counter lives in its own heap allocation, so the returned pointer stays valid when
        // the vector grows and later counters are added.
        counters.push_back(std::make_unique<int>(0));
        int* c = counters.back().get();
        signal->add(lang::Function([c] { ++*c; }));
        return c;
    }
    // Only lang::Error is caught and turned into its message; if nothing is thrown the result is
    // "(no error)", and other exceptions propagate to the test.
    static std::string errorText(const std::function<void()>& fn) {
        try {
            fn();
        } catch (const lang::Error& e) {
            return e.message();
        }
        return "(no error)";
    }

    Script script;
    std::vector<std::unique_ptr<int>> counters;
};

// isSupported is asked once and then cached: after the answer becomes false it still returns true,
// and only one context was created.
TEST_F(GameCenterTest, IsSupportedIsAskedOnceAndCloudSupportOnEveryRead) {
    EXPECT_TRUE(GameCenter::isSupported());
    script.answers["GC_isSupported"] = false;
    EXPECT_TRUE(GameCenter::isSupported());
    EXPECT_EQ(script.contexts, 1);

    // Until a read answers true, the cloud operations call nothing.
    GameCenter::iCloudStore("k2save.bin", "AQAAAAIAAAA=");
    EXPECT_TRUE(GameCenter::iCloudGetValue("k2save.bin").isNull());
    EXPECT_FALSE(GameCenter::iCloudSync());
    // The facade counts only a boolean true as support, so the string "yes" reads as false and the
    // cloud operations stay disabled.
    script.answers["TD_isCloudSupported"] = "yes";  // not a boolean: false
    EXPECT_FALSE(GameCenter::isCloudSupported());
    script.answers["TD_isCloudSupported"] = true;
    EXPECT_TRUE(GameCenter::isCloudSupported());
    script.answers["TD_iCloudGetValue"] = "AQAAAAIAAAA=";
    script.answers["TD_iCloudSync"] = true;
    // A store with an empty key or an empty value is skipped without a native call, and so is a
    // read of an empty key, as the recorded calls show.
    GameCenter::iCloudStore("", "x");
    GameCenter::iCloudStore("k", "");
    GameCenter::iCloudStore("k2save.bin", "AQAAAAIAAAA=");
    EXPECT_TRUE(GameCenter::iCloudGetValue("").isNull());
    EXPECT_EQ(GameCenter::iCloudGetValue("k2save.bin"), "AQAAAAIAAAA=");
    // A value that is not a string comes back as null.
    script.answers["TD_iCloudGetValue"] = 12;  // not a string: null
    EXPECT_TRUE(GameCenter::iCloudGetValue("k2save.bin").isNull());
    EXPECT_TRUE(GameCenter::iCloudSync());
    script.answers["TD_isCloudSupported"] = false;
    EXPECT_FALSE(GameCenter::isCloudSupported());
    // Support is read again on every call, so once the last read says false, sync returns false
    // without calling the native side.
    EXPECT_FALSE(GameCenter::iCloudSync());
    EXPECT_EQ(script.calls,
              (std::vector<std::string>{"GC_isSupported()", "TD_isCloudSupported()", "TD_isCloudSupported()",
                                        "TD_iCloudStore(k2save.bin,AQAAAAIAAAA=)", "TD_iCloudGetValue(k2save.bin)",
                                        "TD_iCloudGetValue(k2save.bin)", "TD_iCloudSync()", "TD_isCloudSupported()"}));
}

// Checks run in order: support first, then whether sign-in was ever tried, then whether it
// succeeded.
TEST_F(GameCenterTest, GuardsRaiseTheirTextsInOrder) {
    script.answers["GC_isSupported"] = false;
    EXPECT_EQ(errorText([] { GameCenter::authenticateLocalPlayer(); }), InternalMessages::notSupportedError);
    EXPECT_EQ(errorText([] { GameCenter::localPlayer(); }), InternalMessages::notSupportedError);
    // reset clears the cached support answer, which is why GC_isSupported appears twice in the
    // recorded calls.
    GameCenter::reset();
    script.answers["GC_isSupported"] = true;
    EXPECT_EQ(errorText([] { GameCenter::localPlayer(); }), InternalMessages::authenticationNotAttempted);
    EXPECT_EQ(errorText([] { GameCenter::reportAchievement("Poklop", 1.0); }),
              InternalMessages::authenticationNotAttempted);
    GameCenter::authenticateLocalPlayer();
    EXPECT_TRUE(GameCenter::isAuthenticating);
    status("LocalPlayerNotAuthenticated", "The user cancelled.");
    EXPECT_FALSE(GameCenter::isAuthenticating);
    EXPECT_EQ(errorText([] { GameCenter::reportAchievement("Poklop", 1.0); }), InternalMessages::notAuthenticatedError);
    EXPECT_EQ(errorText([] { GameCenter::getAchievements(); }), InternalMessages::notAuthenticatedError);
    // localPlayer throws only before any attempt; after a failed attempt it returns null without
    // asking the native side.
    EXPECT_EQ(GameCenter::localPlayer(), nullptr) << "not signed in and never read: null";
    EXPECT_EQ(script.calls, (std::vector<std::string>{"GC_isSupported()", "GC_isSupported()",
                                                      "GC_authenticateLocalPlayer()"}));
}

// While signed in, each localPlayer call asks the native side; after signing out the last answer
// is kept and no further call is made, hence two calls in total.
TEST_F(GameCenterTest, LocalPlayerIsAskedWhileSignedInAndKeptAfterwards) {
    auto player = lang::make<GCLocalPlayer>();
    player->alias = "Gnome";
    script.answers["GC_getLocalPlayer"] = player;
    GameCenter::authenticateLocalPlayer();
    status("LocalPlayerAuthenticated");
    EXPECT_EQ(GameCenter::localPlayer(), player);
    EXPECT_EQ(GameCenter::localPlayer(), player);
    status("LocalPlayerNotAuthenticated");
    EXPECT_EQ(GameCenter::localPlayer(), player) << "the player read last";
    EXPECT_EQ(std::count(script.calls.begin(), script.calls.end(), "GC_getLocalPlayer()"), 2);
}

// Every report and every load first asks for the local player; with no player the report is
// dropped, and the third argument defaults to false.
TEST_F(GameCenterTest, ReportAndLoadAskForThePlayerFirst) {
    GameCenter::authenticateLocalPlayer();
    status("LocalPlayerAuthenticated");
    script.calls.clear();
    GameCenter::reportAchievement("Poklop", 1.0);  // no player: the report is skipped
    script.answers["GC_getLocalPlayer"] = lang::make<GCLocalPlayer>();
    GameCenter::reportAchievement("Poklop", 1.0);
    GameCenter::reportAchievement("Les", 0.5, true);
    GameCenter::getAchievements();
    EXPECT_EQ(script.calls,
              (std::vector<std::string>{"GC_getLocalPlayer()", "GC_getLocalPlayer()",
                                        "GC_reportAchievement(Poklop,1,false)", "GC_getLocalPlayer()",
                                        "GC_reportAchievement(Les,0.5,true)", "GC_getLocalPlayer()",
                                        "GC_getAchievements()"}));
}

// Each status level maps to a flag change, a signal, or both; the listeners are counted before
// init so every delivery from the start is seen.
TEST_F(GameCenterTest, StatusLevelsBecomeFlagsAndSignals) {
    int* signedIn = count(GameCenter::localPlayerAuthenticated);
    int* signedOut = count(GameCenter::localPlayerNotAuthenticated);
    int* reported = count(GameCenter::localPlayerAchievementReported);
    int* notReported = count(GameCenter::localPlayerAchievementReportFailed);
    int* loadFailed = count(GameCenter::achievementsLoadFailed);
    std::vector<lang::Value> loaded;
    GameCenter::achievementsLoadComplete->add(lang::Function([&](const lang::Value& v) { loaded.push_back(v); }));
    GameCenter::init();

    // Both results of one attempt arrive; each sets the flags and dispatches again.
    status("LocalPlayerAuthenticated");
    status("LocalPlayerAuthenticated");
    EXPECT_EQ(*signedIn, 2);
    EXPECT_TRUE(GameCenter::isAuthenticated());
    // A request that found no player: logged, no flag changes, nothing escapes.
    status("NotAuthenticated");
    EXPECT_TRUE(GameCenter::isAuthenticated());
    EXPECT_TRUE(rt.reportedErrors().empty());
    EXPECT_NE(traced.text().find(InternalMessages::notAuthenticatedError), std::string::npos);
    status("AchievementReported");
    status("AchievementNotReported");
    // An unknown level is ignored.
    status("ScoreReported");  // no sender, no handler
    status("LoadAchievementsFailed");
    // A completed load whose key the native side does not hold fails.
    status("LoadAchievementsComplete", "404");
    auto list = lang::make<host::external::TypedVector>(net::zorovovirezud::ANETolvaneIOS::GCAchievement::kClassName);
    script.answers["GC_getStoredAchievements"] = list;
    // The code is passed to GC_getStoredAchievements, and a typed vector of the achievement class
    // is dispatched unchanged to the complete listeners.
    status("LoadAchievementsComplete", "17");
    // A list of anything else is not a list of achievements.
    script.answers["GC_getStoredAchievements"] = lang::Value::newArray({1, 2});
    status("LoadAchievementsComplete", "18");
    status("LocalPlayerNotAuthenticated", "error text");

    EXPECT_EQ(*reported, 1);
    EXPECT_EQ(*notReported, 1);
    EXPECT_EQ(*loadFailed, 3);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0], lang::Value(list));
    EXPECT_EQ(*signedOut, 1);
    EXPECT_FALSE(GameCenter::isAuthenticated());
    EXPECT_EQ(std::count(script.calls.begin(), script.calls.end(), "GC_getStoredAchievements(17)"), 1);
}

// The throwing listener is added first, so the test shows a failure does not stop later listeners
// or the flag update, and the runtime records one error.
TEST_F(GameCenterTest, AThrowingSignInHandlerIsReportedAndTheOthersRun) {
    int* later = nullptr;
    GameCenter::localPlayerAuthenticated->add(lang::Function([] { throw lang::Error("handler failed"); }));
    later = count(GameCenter::localPlayerAuthenticated);
    GameCenter::init();
    status("LocalPlayerAuthenticated");
    EXPECT_EQ(*later, 1);
    EXPECT_TRUE(GameCenter::isAuthenticated());
    ASSERT_EQ(rt.reportedErrors().size(), 1u);
    EXPECT_NE(rt.reportedErrors()[0].find("handler failed"), std::string::npos);
}

// A second init reuses the existing context; dispose drops it and removes all listeners, so the
// next init creates a second context.
TEST_F(GameCenterTest, DisposeThenInitMakesANewContextAndEmptiesTheSignals) {
    int* signedIn = count(GameCenter::localPlayerAuthenticated);
    GameCenter::init();
    GameCenter::init();
    EXPECT_EQ(script.contexts, 1);
    GameCenter::dispose();
    EXPECT_EQ(GameCenter::context(), nullptr);
    EXPECT_EQ(GameCenter::localPlayerAuthenticated->numListeners(), 0u);
    GameCenter::init();
    EXPECT_EQ(script.contexts, 2);
    status("LocalPlayerAuthenticated");
    // The counting listener was removed by dispose, so it stays at 0, while the new context's
    // event still sets the flag.
    EXPECT_EQ(*signedIn, 0);
    EXPECT_TRUE(GameCenter::isAuthenticated()) << "the new context's events still reach the facade";
}

TEST_F(GameCenterTest, WithoutTheExtensionEverythingIsUnsupported) {
    // With nothing registered the facade cannot create a context, so every guard reports not
    // supported and the cloud calls return their empty results.
    host::external::ExtensionContext::unregisterAll();
    // hasSafeArea is checked first and gives false without creating a context.
    EXPECT_FALSE(GameCenter::hasSafeArea()) << "no context needed";
    EXPECT_FALSE(GameCenter::isSupported());
    EXPECT_EQ(GameCenter::context(), nullptr);
    EXPECT_EQ(errorText([] { GameCenter::authenticateLocalPlayer(); }), InternalMessages::notSupportedError);
    EXPECT_EQ(errorText([] { GameCenter::localPlayer(); }), InternalMessages::notSupportedError);
    EXPECT_EQ(errorText([] { GameCenter::reportAchievement("Poklop", 1.0); }), InternalMessages::notSupportedError);
    EXPECT_FALSE(GameCenter::isCloudSupported());
    GameCenter::iCloudStore("k2save.bin", "AQAAAAIAAAA=");
    EXPECT_TRUE(GameCenter::iCloudGetValue("k2save.bin").isNull());
    EXPECT_FALSE(GameCenter::iCloudSync());
    EXPECT_FALSE(GameCenter::hasSafeArea());
    // No scripted function was ever reached, and the facade wrote the missing-extension message to
    // the trace.
    EXPECT_TRUE(script.calls.empty());
    EXPECT_NE(traced.text().find("[GameCenter] the platform services extension is not available"), std::string::npos);
}

// The facade over the real native side and the desktop services, as the game uses it.
class GameCenterDesktopTest : public km2test::ExtensionFixture {
protected:
    // The desktop services store their files under the temporary directory, and the real native
    // extension is registered in place of the script.
    GameCenterDesktopTest() {
        host::platform::Platform::installDesktop(storage.path());
        native::GameCenterExtension::registerExtension();
    }
    km2test::TemporaryDirectory storage;
};

TEST_F(GameCenterDesktopTest, SignsInReportsAndMirrorsTheSave) {
    GameCenter::init();
    bool signedIn = false;
    GameCenter::localPlayerAuthenticated->add(lang::Function([&] { signedIn = true; }));
    GameCenter::authenticateLocalPlayer();
    // Running frames alone is not enough; the local service answers only after the runtime clock
    // moves forward and completions run.
    rt.runFrames(3);
    EXPECT_FALSE(signedIn) << "the local service answers later";
    rt.advance(200);
    rt.runCompletions();
    ASSERT_TRUE(signedIn);
    ASSERT_TRUE(GameCenter::localPlayer());
    EXPECT_FALSE(GameCenter::localPlayer()->alias.empty());
    EXPECT_FALSE(GameCenter::hasSafeArea());

    GameCenter::reportAchievement("Poklop", 1.0, false);
    int reported = 0;
    // The listener is added after the report is made and still counts it, because the result
    // arrives only on a later completion.
    GameCenter::localPlayerAchievementReported->add(lang::Function([&] { ++reported; }));
    rt.advance(200);
    rt.runCompletions();
    EXPECT_EQ(reported, 1);
    std::ifstream achievements(storage.file("achievements.txt"));
    std::stringstream text;
    text << achievements.rdbuf();
    // A report of 1.0 is written as 100 followed by a tab and the identifier.
    EXPECT_EQ(text.str(), "100\tPoklop\n");

    ASSERT_TRUE(GameCenter::isCloudSupported());
    GameCenter::iCloudStore("k2save.bin", "AQAAAAIAAAA=");
    EXPECT_EQ(GameCenter::iCloudGetValue("k2save.bin"), "AQAAAAIAAAA=");
    EXPECT_TRUE(GameCenter::iCloudSync());
    // A separate store opened on the same directory reads the value, so the store and sync reached
    // the files on disk.
    host::platform::LocalKeyValueStore other(storage.path());
    EXPECT_EQ(other.stringForKey("k2save.bin"), "AQAAAAIAAAA=");
}

}  // namespace
