#pragma once
// The native object that carries out the extension's functions: sign-in to the game service,
// achievements, the cloud key-value store and the safe-area query, over the platform services
// in force (host::platform::Platform). Answers known at once are returned; later ones are sent
// as status events (code, level) on the handler's context:
//
//   "LocalPlayerAuthenticated" / "LocalPlayerNotAuthenticated"  sign-in results (the code of a
//        failed one is the error's description, or "No local player", or empty)
//   "NotAuthenticated"               a player, report or load request without a signed-in player
//   "AchievementReported" / "AchievementNotReported"   outcome of a report
//   "LoadAchievementsComplete" (code: the key of the stored list) / "LoadAchievementsFailed"
//
// Sign-in: a start waits for the game service (showAuthenticateView) and arms a 15 s timer.
// The service's callback either hands over a view (shown at once while waiting, and kept: a later
// start shows it again) or gives the outcome; the timer reports the player's state then, unless
// the view is on screen. So a start the service answers within 15 s yields two result events.
//
// Every method that takes or makes runtime objects runs inside a native call.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/external/NativeInterface.h"
#include "host/platform/GameService.h"
#include "native/GC_TypeConversion.h"

namespace native {

class GameCenterHandler : public std::enable_shared_from_this<GameCenterHandler> {
public:
    static constexpr double kAuthenticateTimeoutMs = 15000.0;

    // Keeps the context for status events and applies the view-controller settings.
    static std::shared_ptr<GameCenterHandler> initWithContext(NXContext context);

    // The return-object store: results of completed loads until the script side fetches them.
    std::string storeReturnObject(std::vector<host::platform::Achievement> object);
    // The stored object, removed from the store; none when absent.
    std::optional<std::vector<host::platform::Achievement>> getReturnObject(const std::string& key);

    NXObject isSupported();
    NXObject authenticateLocalPlayer();
    void authenticateTimeout(const lang::Ref<host::platform::LocalPlayer>& player);
    void authenticatePlayerHandler(const lang::Ref<host::platform::LocalPlayer>& player,
                                   const lang::Ref<host::platform::ViewController>& viewController,
                                   const std::optional<host::platform::ServiceError>& error);
    NXObject getLocalPlayer();
    NXObject reportAchievement(NXObject identifier, NXObject value, NXObject banner);
    NXObject getAchievements();
    NXObject getStoredAchievements(NXObject key);
    NXObject isCloudSupported();
    NXObject iCloudStore(NXObject key, NXObject value);
    NXObject iCloudGetValue(NXObject key);
    NXObject iCloudSync();
    NXObject hasSafeArea();

    NXContext context() const noexcept { return context_; }
    bool showAuthenticateView() const noexcept { return showAuthenticateView_; }
    bool authenticateViewPresent() const noexcept { return authenticateViewPresent_; }
    std::size_t storedObjects() const noexcept { return returnObjects_.size(); }

    // "4.0.2" against "4.1": numbers compared part by part; negative, zero or positive.
    static int compareVersions(const std::string& a, const std::string& b);

private:
    explicit GameCenterHandler(NXContext context) : context_(context) {}

    void send(const std::string& code, const std::string& level) const;
    static lang::Ref<host::platform::LocalPlayer> localPlayer();
    static bool signedIn();
    NXObject boolean(bool value) const;
    void presentOnRoot(const lang::Ref<host::platform::ViewController>& view) const;

    bool showAuthenticateView_ = false;
    bool authenticateViewPresent_ = false;
    NXContext context_;
    std::map<std::string, std::vector<host::platform::Achievement>> returnObjects_;
    GC_TypeConversion converter_;
    lang::Ref<host::platform::ViewController> authenticateView_;
};

}  // namespace native
