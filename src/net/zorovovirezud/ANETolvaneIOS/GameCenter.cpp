/*
 * Script-side entry to the platform-services extension. init creates the extension context once,
 * defines the two value classes and listens for status events; every other call reaches the native
 * functions through callNative. The listener turns native events into the sign-in flags and into
 * signal dispatches, so calls must come in order: isSupported, then authenticateLocalPlayer, then,
 * after a sign-in result, localPlayer, reportAchievement or getAchievements, which throw before
 * that. Cloud calls do nothing until isCloudSupported has answered true.
 */
#include "net/zorovovirezud/ANETolvaneIOS/GameCenter.h"

#include <string>
#include <utility>

#include "host/trace.h"
#include "lang/Error.h"
#include "lang/Function.h"
#include "net/zorovovirezud/ANETolvaneIOS/InternalMessages.h"
#include "net/zorovovirezud/ANETolvaneIOS/NativeMethods.h"

namespace net::zorovovirezud::ANETolvaneIOS {

namespace {

void defineValueClasses() {
    using host::external::ScriptClasses;
    using host::external::ScriptObject;
    ScriptClasses::define(GCLocalPlayer::kClassName, [] { return lang::Ref<ScriptObject>(lang::make<GCLocalPlayer>()); });
    ScriptClasses::define(GCAchievement::kClassName, [] { return lang::Ref<ScriptObject>(lang::make<GCAchievement>()); });
}

}  // namespace

template <class... Args>
lang::Value GameCenter::callNative(const char* name, Args&&... args) {
    // Without a context, for instance after a failed creation, every call yields an empty value
    // instead of throwing.
    if (!extensionContext) return lang::Value();
    return extensionContext->call(name, std::forward<Args>(args)...);
}

void GameCenter::init() {
    // The flag is set before the context is created, so a failed creation is not retried until
    // dispose or reset clears the flag.
    if (initialised) return;
    initialised = true;
    defineValueClasses();
    extensionContext = host::external::ExtensionContext::createExtensionContext(kExtensionID, kContextType);
    if (!extensionContext) {
        host::trace("[GameCenter] the platform services extension is not available");
        return;
    }
    extensionContext->addEventListener(host::events::StatusEvent::STATUS, lang::Function(&GameCenter::handleStatusEvent));
}

bool GameCenter::isSupported() {
    // Tested once; later calls return the cached answer without asking the native side.
    if (!_isSupportedTested) {
        _isSupportedTested = true;
        init();
        _isSupported = answerAsBool(callNative(NativeMethods::isSupported));
    }
    return _isSupported;
}

void GameCenter::authenticateLocalPlayer() {
    assertIsSupported();
    // Cleared only by a sign-in result event.
    isAuthenticating = true;
    callNative(NativeMethods::authenticateLocalPlayer);
}

lang::Ref<GCLocalPlayer> GameCenter::localPlayer() {
    assertIsAuthenticatedTested();
    // The player is fetched again only while signed in; otherwise the last fetched player, or
    // null, is returned.
    if (_isAuthenticated) _localPlayer = callNative(NativeMethods::getLocalPlayer).as<GCLocalPlayer>();
    return _localPlayer;
}

void GameCenter::reportAchievement(const lang::String& category, double value, bool banner) {
    assertIsAuthenticated();
    // localPlayer makes its own native call, and a null player drops the report without any event.
    // The value goes over as a fraction that the native side multiplies by 100.
    if (localPlayer()) callNative(NativeMethods::reportAchievement, category, value, banner);
}

void GameCenter::getAchievements() {
    assertIsAuthenticated();
    if (localPlayer()) callNative(NativeMethods::getAchievements);
}

// Drops the context and all listeners and lets init run again. The cached support and sign-in
// flags stay; reset clears those too.
void GameCenter::dispose() {
    if (extensionContext) {
        extensionContext->dispose();
        extensionContext = nullptr;
    }
    localPlayerAuthenticated->removeAll();
    localPlayerNotAuthenticated->removeAll();
    achievementsLoadComplete->removeAll();
    achievementsLoadFailed->removeAll();
    localPlayerAchievementReported->removeAll();
    localPlayerAchievementReportFailed->removeAll();
    initialised = false;
}

bool GameCenter::isCloudSupported() {
    init();
    // Each call asks the native side afresh, and the answer gates the other cloud calls.
    _isCloudSupported = answerAsBool(callNative(NativeMethods::isCloudSupported));
    return _isCloudSupported;
}

void GameCenter::iCloudStore(const lang::String& key, const lang::String& value) {
    // An empty key or value is dropped without a native call.
    if (_isCloudSupported && !key.empty() && !value.empty()) callNative(NativeMethods::iCloudStore, key, value);
}

lang::String GameCenter::iCloudGetValue(const lang::String& key) {
    if (!_isCloudSupported || key.empty()) return nullptr;
    const lang::Value answer = callNative(NativeMethods::iCloudGetValue, key);
    // A non-string answer becomes an empty String.
    return answer.isString() ? answer.toStringValue() : lang::String();
}

bool GameCenter::iCloudSync() {
    if (!_isCloudSupported) return false;
    return answerAsBool(callNative(NativeMethods::iCloudSync));
}

bool GameCenter::hasSafeArea() {
    // Makes no init call, so it relies on a context created earlier.
    return answerAsBool(callNative(NativeMethods::hasSafeArea));
}

void GameCenter::assertIsSupported() {
    if (!isSupported()) throw lang::Error(InternalMessages::notSupportedError);
}

void GameCenter::assertIsAuthenticatedTested() {
    assertIsSupported();
    if (!_isAuthenticatedTested) throw lang::Error(InternalMessages::authenticationNotAttempted);
}

void GameCenter::assertIsAuthenticated() {
    assertIsAuthenticatedTested();
    if (!_isAuthenticated) throw lang::Error(InternalMessages::notAuthenticatedError);
}

lang::Ref<host::external::TypedVector> GameCenter::getStoredAchievements(const lang::String& key) {
    auto list = callNative(NativeMethods::getStoredAchievements, key).as<host::external::TypedVector>();
    // A missing answer, or a vector of another element class, gives null.
    if (!list || list->elementClass() != GCAchievement::kClassName) return nullptr;
    return list;
}

void GameCenter::handleStatusEvent(host::events::StatusEvent* event) {
    if (!event) return;
    const std::string& level = event->level();
    // Both result levels set the tested and signed-in flags before the signal fires, so listeners
    // already see the new state.
    if (level == InternalMessages::localPlayerAuthenticated) {
        isAuthenticating = false;
        _isAuthenticated = true;
        _isAuthenticatedTested = true;
        localPlayerAuthenticated->dispatch();
    } else if (level == InternalMessages::localPlayerNotAuthenticated) {
        isAuthenticating = false;
        _isAuthenticated = false;
        _isAuthenticatedTested = true;
        localPlayerNotAuthenticated->dispatch();
    } else if (level == InternalMessages::notAuthenticated) {
        // A request found no signed-in player; the sign-in state stays as the results left it.
        host::trace(std::string("[GameCenter] ") + InternalMessages::notAuthenticatedError);
    } else if (level == InternalMessages::achievementReported) {
        localPlayerAchievementReported->dispatch();
    } else if (level == InternalMessages::achievementNotReported) {
        localPlayerAchievementReportFailed->dispatch();
    } else if (level == InternalMessages::loadAchievementsComplete) {
        // The code is the store key. A list can be fetched only once, so a missing list is
        // reported as a load failure.
        if (auto list = getStoredAchievements(event->code())) {
            achievementsLoadComplete->dispatch(lang::Value(list));
        } else {
            achievementsLoadFailed->dispatch();
        }
    } else if (level == InternalMessages::loadAchievementsFailed) {
        achievementsLoadFailed->dispatch();
    }
}

void GameCenter::reset() {
    if (extensionContext) extensionContext->dispose();
    extensionContext = nullptr;
    // New signal objects replace the old ones, so listeners on the previous signals get no further
    // dispatches from here.
    localPlayerAuthenticated = lang::make<signals::GCSignal0>();
    localPlayerNotAuthenticated = lang::make<signals::GCSignal0>();
    localPlayerAchievementReported = lang::make<signals::GCSignal0>();
    localPlayerAchievementReportFailed = lang::make<signals::GCSignal0>();
    achievementsLoadComplete = lang::make<signals::GCSignal1>(kAchievementListType);
    achievementsLoadFailed = lang::make<signals::GCSignal0>();
    isAuthenticating = false;
    _isSupported = false;
    _isSupportedTested = false;
    _isAuthenticated = false;
    _isAuthenticatedTested = false;
    _localPlayer = nullptr;
    initialised = false;
    _isCloudSupported = false;
}

}  // namespace net::zorovovirezud::ANETolvaneIOS
