/*
 * Carries out each native function for one context. Answers known at once are built as runtime
 * objects and returned, while sign-in, achievement reports and achievement loads finish in
 * game-service callbacks that report through status events on the stored context. Each callback
 * captures a shared pointer to the handler, so the handler lives until the callback runs. Sign-in
 * state persists across calls in showAuthenticateView_, authenticateViewPresent_ and
 * authenticateView_, which the service callback and the scheduled timeout both read. A loaded
 * achievement list waits in returnObjects_ under a random key, which the event carries, until
 * getStoredAchievements takes it out.
 */
#include "native/GameCenterHandler.h"

#include <cstdlib>
#include <utility>

#include "host/Runtime.h"
#include "host/platform/Platform.h"
#include "host/platform/systemLog.h"
#include "native/HookViewController.h"

namespace native {

using host::platform::Platform;
using host::platform::systemLog;

// The handler is made with new because its constructor is private, which make_shared cannot reach.
// Each call also reruns the view-controller hooks, so every new context applies them again.
std::shared_ptr<GameCenterHandler> GameCenterHandler::initWithContext(NXContext context) {
    std::shared_ptr<GameCenterHandler> handler(new GameCenterHandler(context));
    HookViewController::doHooks();
    return handler;
}

// The level names the kind of event and the code carries its detail, such as an error text or a
// store key.
void GameCenterHandler::send(const std::string& code, const std::string& level) const {
    NXDispatchStatusEventAsync(context_, reinterpret_cast<const uint8_t*>(code.c_str()),
                               reinterpret_cast<const uint8_t*>(level.c_str()));
}

// Null when the platform has no game service, so callers only need to test the returned player.
lang::Ref<host::platform::LocalPlayer> GameCenterHandler::localPlayer() {
    host::platform::GameService* service = Platform::gameService();
    return service ? service->localPlayer() : nullptr;
}

bool GameCenterHandler::signedIn() {
    const auto player = localPlayer();
    return player && player->isAuthenticated();
}

NXObject GameCenterHandler::boolean(bool value) const {
    NXObject object = nullptr;
    return NXNewObjectFromBool(value ? 1 : 0, &object) == NX_OK ? object : nullptr;
}

// Does nothing when the device has no root view controller, so the view stays unshown and no event
// is sent.
void GameCenterHandler::presentOnRoot(const lang::Ref<host::platform::ViewController>& view) const {
    if (const auto& root = Platform::device().rootViewController()) root->presentViewController(view, true);
}

// Compares runs of digits read by strtoull, moving each index past its next dot. Example: "4.0.2"
// against "4.1" compares 4 with 4, then 0 with 1, giving -1. For "4.1" against "4.1", both finds
// return npos, the loop breaks and the result is 0. A part that does not start with a digit reads
// as 0.
int GameCenterHandler::compareVersions(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const unsigned long long x = std::strtoull(a.c_str() + i, nullptr, 10);
        const unsigned long long y = std::strtoull(b.c_str() + j, nullptr, 10);
        if (x != y) return x < y ? -1 : 1;
        i = a.find('.', i);
        j = b.find('.', j);
        if (i == std::string::npos || j == std::string::npos) break;
        ++i;
        ++j;
    }
    // When the leading parts are equal, the string with more parts is greater. For "4.1.0" against
    // "4.1", i ends at 3 and j at npos, so the result is 1.
    const bool moreA = i != std::string::npos && i < a.size();
    const bool moreB = j != std::string::npos && j < b.size();
    return moreA == moreB ? 0 : (moreA ? 1 : -1);
}

// Draws keys from random() until one is unused, so a new list never overwrites one still waiting.
// The key is the decimal text of the drawn number.
std::string GameCenterHandler::storeReturnObject(std::vector<host::platform::Achievement> object) {
    std::string key;
    do {
        key = std::to_string(::random());
    } while (returnObjects_.count(key));
    returnObjects_.emplace(key, std::move(object));
    return key;
}

// Each stored list can be fetched once: it is moved out and its entry erased, so a second call
// with the same key gives nullopt.
std::optional<std::vector<host::platform::Achievement>> GameCenterHandler::getReturnObject(const std::string& key) {
    systemLog("getReturnObject:" + key);
    auto it = returnObjects_.find(key);
    if (it == returnObjects_.end()) return std::nullopt;
    auto object = std::move(it->second);
    returnObjects_.erase(it);
    return object;
}

// Support needs both the GKLocalPlayer class and a system version of at least 4.1 by
// compareVersions, so "4.0.2" answers false and "11.2" answers true.
NXObject GameCenterHandler::isSupported() {
    const bool found = Platform::classExists("GKLocalPlayer");
    systemLog(found ? "GKLocalPlayer found" : "GKLocalPlayer not found");
    const bool versionSupported = compareVersions(Platform::device().systemVersion(), "4.1") >= 0;
    systemLog(versionSupported ? "osVersionSupported == true" : "osVersionSupported == false");
    return boolean(found && versionSupported);
}

// Always returns null. The outcome comes as a status event: at once when there is no player or the
// player is already signed in, otherwise later.
NXObject GameCenterHandler::authenticateLocalPlayer() {
    systemLog("GC:authenticateLocalPlayer: start");
    const auto player = localPlayer();
    if (!player) {
        systemLog("GC:authenticateLocalPlayer: no local player");
        send("No local player", "LocalPlayerNotAuthenticated");
        return nullptr;
    }
    systemLog("GC:authenticateLocalPlayer: have local player");
    if (player->isAuthenticated()) {
        systemLog("GC:authenticateLocalPlayer: local player authenticated");
        send("", "LocalPlayerAuthenticated");
        return nullptr;
    }
    // A view kept from an earlier service callback is shown again; no new handler or timer is set
    // up.
    if (authenticateView_) {
        systemLog("GC:authenticateLocalPlayer: present authenticateView");
        presentOnRoot(authenticateView_);
        return nullptr;
    }
    systemLog("GC:authenticateLocalPlayer: initiate authentication and timeout");
    showAuthenticateView_ = true;
    // The callback and the timer each hold this pointer, so the handler outlives this call until
    // both have run.
    const std::shared_ptr<GameCenterHandler> self = shared_from_this();
    player->setAuthenticateHandler(
        [self, player = player.get()](lang::Ref<host::platform::ViewController> view,
                                      std::optional<host::platform::ServiceError> error) {
            self->authenticatePlayerHandler(lang::Ref<host::platform::LocalPlayer>(player), view, error);
        });
    // Without a current runtime no timer is armed, and the result depends on the service callback
    // alone.
    if (host::Runtime* runtime = host::Runtime::current()) {
        runtime->schedule([self, player] { self->authenticateTimeout(player); }, kAuthenticateTimeoutMs);
    }
    return nullptr;
}

void GameCenterHandler::authenticatePlayerHandler(const lang::Ref<host::platform::LocalPlayer>& player,
                                                  const lang::Ref<host::platform::ViewController>& viewController,
                                                  const std::optional<host::platform::ServiceError>& error) {
    systemLog("GC:authenticatePlayerHandler: start");
    // The waiting flag is read before it is cleared, so only the first callback after a start
    // presents a view at once.
    const bool wasWaiting = showAuthenticateView_;
    showAuthenticateView_ = false;
    authenticateViewPresent_ = false;
    if (viewController) {
        systemLog("GC:authenticatePlayerHandler: viewController != nil");
        // The view is kept even when nobody is waiting, so a later authenticateLocalPlayer can
        // present it.
        authenticateView_ = viewController;
        if (wasWaiting) {
            systemLog("GC:authenticatePlayerHandler: present authenticateView");
            authenticateViewPresent_ = true;
            presentOnRoot(viewController);
            // Returning here sends no result. The timer stays silent while
            // authenticateViewPresent_ is set, and the next service callback clears the flag and
            // reports.
            return;
        }
    }
    // An authenticated player wins over an error. With neither, the failure event carries an empty
    // code.
    if (player && player->isAuthenticated()) {
        systemLog("GC:authenticatePlayerHandler: local player authenticated");
        send("", "LocalPlayerAuthenticated");
    } else if (error) {
        systemLog("GC:authenticatePlayerHandler failed with error: " + error->localizedDescription);
        send(error->localizedDescription, "LocalPlayerNotAuthenticated");
    } else {
        systemLog("GC:authenticatePlayerHandler failed without error");
        send("", "LocalPlayerNotAuthenticated");
    }
}

// Runs kAuthenticateTimeoutMs after a start and reports the player's state at that moment, so a
// result arrives even if the service never calls back.
void GameCenterHandler::authenticateTimeout(const lang::Ref<host::platform::LocalPlayer>& player) {
    if (authenticateViewPresent_) {
        systemLog("GC:authenticateTimeout: authenticateView is present now - ignore authenticate timeout");
        return;
    }
    showAuthenticateView_ = false;
    if (player && player->isAuthenticated()) {
        systemLog("GC:authenticateTimeout: timed out but authenticated");
        send("", "LocalPlayerAuthenticated");
    } else {
        systemLog("GC:authenticateTimeout: timed out and not authenticated");
        send("", "LocalPlayerNotAuthenticated");
    }
}

// Builds a local-player script object with id and alias. Any failing step returns null without an
// event.
NXObject GameCenterHandler::getLocalPlayer() {
    const auto player = localPlayer();
    if (!player || !player->isAuthenticated()) {
        send("", "NotAuthenticated");
        return nullptr;
    }
    NXObject object = nullptr;
    if (NXNewObject(GC_TypeConversion::kLocalPlayerClass, 0, nullptr, &object, nullptr) != NX_OK) return nullptr;
    if (converter_.setObjectPropertyToString(object, "id", player->playerID()) != NX_OK) return nullptr;
    if (converter_.setObjectPropertyToString(object, "alias", player->alias()) != NX_OK) return nullptr;
    return object;
}

NXObject GameCenterHandler::reportAchievement(NXObject identifier, NXObject value, NXObject banner) {
    lang::String id;
    double percent = 0;
    uint32_t showBanner = 0;
    // Arguments that fail to convert return null and send no event.
    if (converter_.getObjectAsString(identifier, id) != NX_OK || NXGetObjectAsDouble(value, &percent) != NX_OK ||
        NXGetObjectAsBool(banner, &showBanner) != NX_OK) {
        return nullptr;
    }
    if (!signedIn()) {
        send("", "NotAuthenticated");
        return nullptr;
    }
    // An empty identifier returns without a report and without any event.
    if (id.empty()) return nullptr;  // no achievement without an identifier
    // The script side passes a fraction, which becomes a percent here: 0.75 gives 75.0. Only a
    // banner flag of exactly 1 asks for a banner.
    host::platform::Achievement achievement{id, percent * 100.0, showBanner == 1};
    const std::shared_ptr<GameCenterHandler> self = shared_from_this();
    Platform::gameService()->reportAchievements({achievement}, [self](std::optional<host::platform::ServiceError> error) {
        self->send("", error ? "AchievementNotReported" : "AchievementReported");
    });
    return nullptr;
}

// A list cannot travel in a status event, so on success it is stored and its key is sent as the
// code. The script side then passes that key to getStoredAchievements.
NXObject GameCenterHandler::getAchievements() {
    if (!signedIn()) {
        send("", "NotAuthenticated");
        return nullptr;
    }
    const std::shared_ptr<GameCenterHandler> self = shared_from_this();
    Platform::gameService()->loadAchievements(
        [self](std::optional<std::vector<host::platform::Achievement>> list,
               std::optional<host::platform::ServiceError> error) {
            // A missing list counts as a failure even when there is no error.
            if (!list || error) {
                self->send("", "LoadAchievementsFailed");
                return;
            }
            self->send(self->storeReturnObject(std::move(*list)), "LoadAchievementsComplete");
        });
    return nullptr;
}

// Turns a stored list into a typed Vector of the achievement class, taking the list out of the
// store. An unknown or already fetched key returns null.
NXObject GameCenterHandler::getStoredAchievements(NXObject key) {
    lang::String k;
    if (converter_.getObjectAsString(key, k) != NX_OK) return nullptr;
    const auto list = getReturnObject(k.value());
    if (!list) return nullptr;
    NXObject vector = nullptr;
    const std::string vectorClass = std::string("Vector.<") + GC_TypeConversion::kAchievementClass + ">";
    if (NXNewObject(vectorClass.c_str(), 0, nullptr, &vector, nullptr) != NX_OK) return nullptr;
    if (NXSetArrayLength(vector, static_cast<uint32_t>(list->size())) != NX_OK) return nullptr;
    uint32_t next = 0;
    for (const auto& achievement : *list) {
        NXObject element = nullptr;
        // An element that fails to convert is skipped and next does not advance, so converted
        // elements are packed from index 0. The length set above is not reduced.
        if (converter_.getGKAchievementAsObject(&achievement, element) != NX_OK) continue;
        if (NXSetArrayElementAt(vector, next, element) == NX_OK) ++next;
    }
    return vector;
}

NXObject GameCenterHandler::isCloudSupported() {
    // True exactly when the platform provides a key-value store.
    return boolean(Platform::keyValueStore() != nullptr);
}

// True once the value has been handed to the store. Null when either argument fails to convert or
// there is no store.
NXObject GameCenterHandler::iCloudStore(NXObject key, NXObject value) {
    lang::String k, v;
    if (converter_.getObjectAsString(key, k) != NX_OK || converter_.getObjectAsString(value, v) != NX_OK) return nullptr;
    host::platform::KeyValueStore* store = Platform::keyValueStore();
    if (!store) return nullptr;
    store->setString(k, v);
    return boolean(true);
}

NXObject GameCenterHandler::iCloudGetValue(NXObject key) {
    lang::String k;
    if (converter_.getObjectAsString(key, k) != NX_OK) return nullptr;
    host::platform::KeyValueStore* store = Platform::keyValueStore();
    if (!store) return nullptr;
    NXObject object = nullptr;
    return converter_.getStringAsObject(store->stringForKey(k), object) == NX_OK ? object : nullptr;
}

NXObject GameCenterHandler::iCloudSync() {
    host::platform::KeyValueStore* store = Platform::keyValueStore();
    // False without a store; otherwise the store's own synchronize result.
    return boolean(store && store->synchronize());
}

NXObject GameCenterHandler::hasSafeArea() {
    const host::platform::Device& device = Platform::device();
    // Needs system version 11 or later and a bottom inset above 0, so a device with a zero inset
    // answers false on any version.
    return boolean(device.systemVersionNumber() >= 11 && device.safeAreaInsetBottom() > 0);
}

}  // namespace native
