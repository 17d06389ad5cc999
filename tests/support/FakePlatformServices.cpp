/*
 * Drives the fake game service's scripted answers through the current runtime's scheduler. Each
 * sign-in start takes the next queued answer and schedules it after that answer's delay. Reports
 * and loads schedule their reply after answerDelayMs.
 */
#include "support/FakePlatformServices.h"

#include <utility>

#include "host/Runtime.h"

namespace km2test {

namespace {
void later(double delayMs, std::function<void()> fn) {
    // With no current runtime the callback is dropped, and the caller never hears back.
    if (host::Runtime* runtime = host::Runtime::current()) runtime->schedule(std::move(fn), delayMs);
}
}  // namespace

void FakeGameService::Player::setAuthenticateHandler(AuthenticateHandler h) {
    handler = std::move(h);
    ++signInStarts;
    if (service_.signInAnswers.empty()) return;
    SignInAnswer answer = std::move(service_.signInAnswers.front());
    service_.signInAnswers.pop_front();
    FakeGameService* service = &service_;
    // The answer is moved out of the queue, so each start consumes exactly one answer.
    later(answer.delayMs, [service, answer] { service->callBack(answer.signedIn, answer.view, answer.error); });
}

FakeGameService::FakeGameService() : player(lang::make<Player>(*this)) {}

lang::Ref<host::platform::LocalPlayer> FakeGameService::localPlayer() {
    return hasPlayer ? lang::Ref<host::platform::LocalPlayer>(player) : nullptr;
}

void FakeGameService::callBack(bool signedIn, lang::Ref<host::platform::ViewController> view,
                               std::optional<host::platform::ServiceError> error) {
    player->authenticated = signedIn;
    if (player->handler) player->handler(std::move(view), std::move(error));
}

void FakeGameService::reportAchievements(std::vector<host::platform::Achievement> achievements, ReportDone done) {
    for (auto& a : achievements) reported.push_back(a);
    // reportError is copied when the report is made, as are loadResult and loadError below, so
    // changing them later leaves replies that are already scheduled unchanged.
    later(answerDelayMs, [done = std::move(done), error = reportError] { done(error); });
}

void FakeGameService::loadAchievements(LoadDone done) {
    later(answerDelayMs, [done = std::move(done), list = loadResult, error = loadError] { done(list, error); });
}

}  // namespace km2test
