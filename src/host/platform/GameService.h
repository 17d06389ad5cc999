#pragma once
// The platform's game service as the extension uses it: the local player with its sign-in, and
// achievements reported and loaded asynchronously. Completions and sign-in answers always come
// later, on the runtime's thread, never inside the call that started them.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/platform/ViewController.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace host::platform {

// An error as a service reports it.
struct ServiceError {
    std::string localizedDescription;
};

// An instant as the platform gives it.
using Timestamp = std::chrono::system_clock::time_point;

// A leaderboard score as a service reports it.
struct Score {
    lang::String category;  // the leaderboard's identifier; null when none
    std::int64_t value = 0;
    lang::String formattedValue;  // the value as the service shows it; null when none
    std::optional<Timestamp> date;
    std::int64_t rank = 0;
};

struct Achievement {
    lang::String identifier;
    double percentComplete = 0.0;
    bool showsCompletionBanner = false;
};

class LocalPlayer : public lang::Object {
public:
    // Called by the service whenever it has something to say about the sign-in: a view the
    // player must see (then later again with the outcome), or the outcome, with an error or not.
    using AuthenticateHandler = std::function<void(lang::Ref<ViewController> viewController,
                                                   std::optional<ServiceError> error)>;

    virtual bool isAuthenticated() const = 0;
    // Null when the service has none.
    virtual lang::String playerID() const = 0;
    virtual lang::String alias() const = 0;
    // Setting a handler starts a sign-in.
    virtual void setAuthenticateHandler(AuthenticateHandler handler) = 0;
};

class GameService {
public:
    using ReportDone = std::function<void(std::optional<ServiceError> error)>;
    using LoadDone =
        std::function<void(std::optional<std::vector<Achievement>> achievements, std::optional<ServiceError> error)>;

    virtual ~GameService() = default;

    // The local player; null when the service gives none.
    virtual lang::Ref<LocalPlayer> localPlayer() = 0;
    virtual void reportAchievements(std::vector<Achievement> achievements, ReportDone done) = 0;
    virtual void loadAchievements(LoadDone done) = 0;
};

}  // namespace host::platform
