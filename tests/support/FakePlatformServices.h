#pragma once
// Scripted stand-ins for the platform services the extension's native side calls: a game service
// whose sign-in answers, failures and delays a test writes down beforehand, and an in-memory cloud
// store. Answers come on the runtime clock (Runtime::current()), never inside the call.

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/platform/GameService.h"
#include "host/platform/KeyValueStore.h"

namespace km2test {

class FakeGameService : public host::platform::GameService {
public:
    // One answer of the service to a sign-in start, `delayMs` after it: the player's new state,
    // and a view controller or an error to pass along.
    struct SignInAnswer {
        double delayMs = 0.0;
        bool signedIn = true;
        lang::Ref<host::platform::ViewController> view;
        std::optional<host::platform::ServiceError> error;
    };

    class Player : public host::platform::LocalPlayer {
    public:
        explicit Player(FakeGameService& service) : service_(service) {}
        bool isAuthenticated() const override { return authenticated; }
        lang::String playerID() const override { return id; }
        lang::String alias() const override { return nickname; }
        void setAuthenticateHandler(AuthenticateHandler h) override;

        bool authenticated = false;
        lang::String id = "G:1234";
        lang::String nickname = "Gnome";
        AuthenticateHandler handler;
        int signInStarts = 0;

    private:
        FakeGameService& service_;
    };

    FakeGameService();

    lang::Ref<host::platform::LocalPlayer> localPlayer() override;
    void reportAchievements(std::vector<host::platform::Achievement> achievements, ReportDone done) override;
    void loadAchievements(LoadDone done) override;

    // The service calls the player's handler on its own, now (as after the player dismissed the
    // sign-in view).
    void callBack(bool signedIn, lang::Ref<host::platform::ViewController> view = nullptr,
                  std::optional<host::platform::ServiceError> error = std::nullopt);

    // Script.
    bool hasPlayer = true;
    std::deque<SignInAnswer> signInAnswers;  // one per start; none left: the start is never answered
    double answerDelayMs = 10.0;             // for reports and loads
    std::optional<host::platform::ServiceError> reportError;
    std::optional<std::vector<host::platform::Achievement>> loadResult = std::vector<host::platform::Achievement>{};
    std::optional<host::platform::ServiceError> loadError;

    // Record.
    std::vector<host::platform::Achievement> reported;
    lang::Ref<Player> player;
};

class FakeKeyValueStore : public host::platform::KeyValueStore {
public:
    void setString(const lang::String& key, const lang::String& value) override { values[key.value()] = value.value(); }
    lang::String stringForKey(const lang::String& key) override {
        auto it = values.find(key.value());
        return it == values.end() ? lang::String() : lang::String(it->second);
    }
    bool synchronize() override {
        ++synchronizations;
        return synchronizeAnswer;
    }

    std::map<std::string, std::string> values;
    int synchronizations = 0;
    bool synchronizeAnswer = true;
};

}  // namespace km2test
