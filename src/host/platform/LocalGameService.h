#pragma once
// The desktop's game service: the local user is the player and is signed in by the first
// sign-in; answers come later on the runtime clock (answerDelayMs after the request, never
// without a running runtime). Achievements are kept in "achievements.txt" in the storage
// directory, one per line ("percent<TAB>identifier"), replaced atomically on every report; a
// report keeps the higher of the stored and the reported percentage.

#include <string>
#include <vector>

#include "host/platform/GameService.h"

namespace host::platform {

class LocalGameService : public GameService {
public:
    static constexpr const char* kAchievementsFile = "achievements.txt";
    static constexpr double kDefaultAnswerDelayMs = 100.0;

    // An empty alias takes the local user's login name.
    explicit LocalGameService(std::string storageDirectory, double answerDelayMs = kDefaultAnswerDelayMs,
                              std::string alias = "");
    ~LocalGameService() override;

    lang::Ref<LocalPlayer> localPlayer() override;
    void reportAchievements(std::vector<Achievement> achievements, ReportDone done) override;
    void loadAchievements(LoadDone done) override;

    std::string achievementsPath() const;

private:
    class User;
    bool readAchievements(std::vector<Achievement>& out, std::string& error) const;

    std::string storageDirectory_;
    double answerDelayMs_;
    lang::Ref<User> user_;
};

}  // namespace host::platform
