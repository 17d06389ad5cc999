/*
 * Implements the desktop game service on local files and the runtime's scheduler. The User player
 * signs in when its answer fires. Reports and loads do their file work immediately, inside the
 * call. Only the completion is deferred through later(), carrying the result computed beforehand.
 * Achievements are read, merged and rewritten whole on every report.
 */
#include "host/platform/LocalGameService.h"

#include <algorithm>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <utility>

#include "host/Runtime.h"
#include "host/platform/StorageFile.h"
#include "host/platform/systemLog.h"
#include "lang/Number.h"

namespace host::platform {

namespace {

// The password database entry for the real user ID is tried first, then USER, then a fixed name.
// If the 1024-byte buffer is too small, the lookup fails and falls through.
std::string loginName() {
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buffer[1024];
    if (::getpwuid_r(::getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_name &&
        *found->pw_name) {
        return found->pw_name;
    }
    if (const char* user = std::getenv("USER"); user && *user) return user;
    return "Player";
}

// Runs fn after delayMs on the current runtime; without one the answer never comes.
void later(double delayMs, std::function<void()> fn) {
    // Without a current runtime the callback is dropped and never runs.
    if (Runtime* runtime = Runtime::current()) runtime->schedule(std::move(fn), delayMs);
}

bool validIdentifier(const lang::String& id) {
    if (id.empty()) return false;
    // Every byte below 0x20 and DEL is rejected, which also keeps tabs and newlines from breaking
    // the one-line-per-entry file format. Bytes 0x80 and above are accepted.
    for (unsigned char c : id.value()) {
        if (c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

}  // namespace

class LocalGameService::User : public LocalPlayer {
public:
    User(std::string alias, double delayMs) : alias_(std::move(alias)), delayMs_(delayMs) {}

    bool isAuthenticated() const override { return authenticated_; }
    // The ID is "local:" followed by the alias.
    lang::String playerID() const override { return "local:" + alias_; }
    lang::String alias() const override { return alias_; }
    void setAuthenticateHandler(AuthenticateHandler handler) override {
        handler_ = std::move(handler);
        // The Ref keeps the player alive until the answer runs. Every call schedules another
        // answer, and each answer calls whichever handler is set when it fires.
        lang::Ref<User> self(this);
        later(delayMs_, [self] {
            self->authenticated_ = true;
            if (self->handler_) self->handler_(nullptr, std::nullopt);
        });
    }

private:
    std::string alias_;
    double delayMs_;
    bool authenticated_ = false;
    AuthenticateHandler handler_;
};

LocalGameService::LocalGameService(std::string storageDirectory, double answerDelayMs, std::string alias)
    : storageDirectory_(std::move(storageDirectory)),
      answerDelayMs_(answerDelayMs),
      user_(lang::make<User>(alias.empty() ? loginName() : std::move(alias), answerDelayMs)) {}

LocalGameService::~LocalGameService() = default;

lang::Ref<LocalPlayer> LocalGameService::localPlayer() {
    return user_;
}

std::string LocalGameService::achievementsPath() const {
    return StorageFile::join(storageDirectory_, kAchievementsFile);
}

bool LocalGameService::readAchievements(std::vector<Achievement>& out, std::string& error) const {
    out.clear();
    std::string text;
    switch (StorageFile::read(achievementsPath(), text, error)) {
        // A missing file is an empty list, not an error.
        case StorageFile::Read::Missing: return true;
        case StorageFile::Read::Failed: return false;
        case StorageFile::Read::Ok: break;
    }
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        const auto tab = line.find('\t');
        char* numberEnd = nullptr;
        // The number must end exactly at the tab. "50\tfoo" gives 50 and "foo", while "50x\tfoo",
        // a line without a tab and a NaN or negative percentage are logged and skipped.
        const double percent = tab == std::string::npos ? 0.0 : std::strtod(line.c_str(), &numberEnd);
        const lang::String id(tab == std::string::npos ? std::string() : line.substr(tab + 1));
        if (tab == std::string::npos || numberEnd != line.c_str() + tab || !validIdentifier(id) || !(percent >= 0)) {
            systemLog("[achievements] skipping a damaged line of " + achievementsPath());
            continue;
        }
        out.push_back(Achievement{id, percent, false});
    }
    return true;
}

void LocalGameService::reportAchievements(std::vector<Achievement> achievements, ReportDone done) {
    std::optional<ServiceError> failure;
    std::vector<Achievement> stored;
    std::string error;
    for (const Achievement& a : achievements) {
        // A single invalid entry fails the whole report before the file is read, so nothing is
        // written.
        if (!validIdentifier(a.identifier) || !(a.percentComplete >= 0)) {
            failure = ServiceError{"The achievement is not valid."};
        }
    }
    if (!failure && !readAchievements(stored, error)) failure = ServiceError{error};
    if (!failure) {
        for (const Achievement& a : achievements) {
            // Unknown identifiers are appended, and known ones are only raised. A stored 40 stays
            // 40 on a report of 25 and becomes 80 on a report of 80. Duplicates within one report
            // keep their highest value.
            auto it = std::find_if(stored.begin(), stored.end(),
                                   [&](const Achievement& s) { return s.identifier == a.identifier; });
            if (it == stored.end()) {
                stored.push_back(Achievement{a.identifier, a.percentComplete, false});
            } else if (a.percentComplete > it->percentComplete) {
                it->percentComplete = a.percentComplete;
            }
        }
        std::string text;
        // Every entry is written with a banner flag of false, because the flag is not stored.
        for (const Achievement& s : stored) text += lang::str(s.percentComplete) + "\t" + s.identifier.value() + "\n";
        if (!StorageFile::writeAtomically(achievementsPath(), text, error)) failure = ServiceError{error};
    }
    // The completion is scheduled on failure as well, carrying the error or nullopt.
    later(answerDelayMs_, [done = std::move(done), failure] {
        if (done) done(failure);
    });
}

void LocalGameService::loadAchievements(LoadDone done) {
    std::vector<Achievement> stored;
    std::string error;
    std::optional<std::vector<Achievement>> list;
    std::optional<ServiceError> failure;
    if (readAchievements(stored, error)) {
        list = std::move(stored);
    } else {
        failure = ServiceError{error};
    }
    // On success the list is present, possibly empty, with no error. On failure the list is absent
    // and the error is set.
    later(answerDelayMs_, [done = std::move(done), list = std::move(list), failure] {
        if (done) done(list, failure);
    });
}

}  // namespace host::platform
