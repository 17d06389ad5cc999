#pragma once
// The script-side face of the platform-services extension: a class of static members that owns
// the extension context ("net.zorovovirezud.ANETolvaneIOS", type "GameCenter"), calls the native
// functions by name, guards each operation, and turns the native side's status events into
// flags and signals.
//
// Sign-in results arrive later as localPlayerAuthenticated / localPlayerNotAuthenticated (a result
// may come twice for one attempt). Guards raise plain errors with the texts of InternalMessages:
// no game service; no sign-in result yet; not signed in.
//
// Without an extension context (the build or the run without platform services) nothing calls
// through: isSupported, isCloudSupported, iCloudSync and hasSafeArea answer false, iCloudGetValue
// null, and sign-in raises the not-supported error. hasSafeArea never creates the context.
// A "NotAuthenticated" status (a request that found no signed-in player) is logged and changes
// nothing.

#include "host/events/StatusEvent.h"
#include "host/external/ExtensionContext.h"
#include "host/external/ScriptObject.h"
#include "lang/Object.h"
#include "lang/String.h"
#include "lang/Value.h"
#include "net/zorovovirezud/ANETolvaneIOS/GCAchievement.h"
#include "net/zorovovirezud/ANETolvaneIOS/GCLocalPlayer.h"
#include "net/zorovovirezud/ANETolvaneIOS/signals/GCSignal0.h"
#include "net/zorovovirezud/ANETolvaneIOS/signals/GCSignal1.h"

namespace net::zorovovirezud::ANETolvaneIOS {

class GameCenter {
public:
    static constexpr const char* kExtensionID = "net.zorovovirezud.ANETolvaneIOS";
    static constexpr const char* kContextType = "GameCenter";
    static constexpr const char* kAchievementListType = "Vector.<net.zorovovirezud.ANETolvaneIOS.GCAchievement>";

    GameCenter() = delete;

    static inline lang::Ref<signals::GCSignal0> localPlayerAuthenticated = lang::make<signals::GCSignal0>();
    static inline lang::Ref<signals::GCSignal0> localPlayerNotAuthenticated = lang::make<signals::GCSignal0>();
    static inline lang::Ref<signals::GCSignal0> localPlayerAchievementReported = lang::make<signals::GCSignal0>();
    static inline lang::Ref<signals::GCSignal0> localPlayerAchievementReportFailed = lang::make<signals::GCSignal0>();
    // Dispatched with the loaded list (a typed list of GCAchievement).
    static inline lang::Ref<signals::GCSignal1> achievementsLoadComplete =
        lang::make<signals::GCSignal1>(kAchievementListType);
    static inline lang::Ref<signals::GCSignal0> achievementsLoadFailed = lang::make<signals::GCSignal0>();
    // True from authenticateLocalPlayer until a sign-in result arrives.
    static inline bool isAuthenticating = false;

    // Once per run (until dispose): creates the extension context and listens to its status events.
    static void init();
    // The game service is available; asked of the native side on the first read only.
    static bool isSupported();
    static void authenticateLocalPlayer();
    static bool isAuthenticated() noexcept { return _isAuthenticated; }
    // The signed-in player, asked of the native side on every read while signed in; otherwise
    // the one read last (null if none).
    static lang::Ref<GCLocalPlayer> localPlayer();
    static void reportAchievement(const lang::String& category, double value, bool banner = false);
    static void getAchievements();
    // Disposes the context and removes every listener of the signals; a later init() starts anew.
    static void dispose();

    // Asks the native side on every read; the cloud operations use the last answer.
    static bool isCloudSupported();
    static void iCloudStore(const lang::String& key, const lang::String& value);
    static lang::String iCloudGetValue(const lang::String& key);
    static bool iCloudSync();
    static bool hasSafeArea();

    // The context (null before init, after dispose, or when the extension is not there).
    static const lang::Ref<host::external::ExtensionContext>& context() noexcept { return extensionContext; }
    // Back to the state before the class was first used (tests): context disposed, signals new.
    static void reset();

private:
    static void assertIsSupported();
    static void assertIsAuthenticatedTested();
    static void assertIsAuthenticated();
    static lang::Ref<host::external::TypedVector> getStoredAchievements(const lang::String& key);
    static void handleStatusEvent(host::events::StatusEvent* event);
    template <class... Args>
    static lang::Value callNative(const char* name, Args&&... args);
    static bool answerAsBool(const lang::Value& answer) noexcept { return answer.isBool() && answer.toBoolean(); }

    static inline bool _isSupported = false;
    static inline bool _isSupportedTested = false;
    static inline bool _isAuthenticated = false;
    static inline bool _isAuthenticatedTested = false;
    static inline lang::Ref<GCLocalPlayer> _localPlayer;
    static inline lang::Ref<host::external::ExtensionContext> extensionContext;
    static inline bool initialised = false;
    static inline bool _isCloudSupported = false;
};

}  // namespace net::zorovovirezud::ANETolvaneIOS
