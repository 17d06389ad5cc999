#pragma once
// What the engine needs to know about the platform: its code ("LNX", "WIN", "IOS", ...) and
// runtime version, read once from Capabilities.version ("LNX 50,0,0,0"), whether it is a
// desktop, whether the application object exists, and whether the application is in the
// foreground, so that work can wait until it is (executeWhenApplicationIsActive).

#include <string>
#include <utility>
#include <vector>

#include "host/events/Event.h"
#include "lang/Function.h"
#include "lang/Object.h"
#include "lang/Value.h"

namespace engine::utils {

class SystemUtil {
public:
    // Static-only: constructing one throws AbstractClassError.
    SystemUtil();

    // Reads the version and starts following the application object's "activate" and
    // "deactivate" events; runs once.
    static void initialize();

    // Calls `call` with `args` now when the application is active; otherwise queues the call
    // until the next "activate", where queued calls run in the order queued.
    static void executeWhenApplicationIsActive(const lang::Function& call, std::vector<lang::Value> args = {});
    template <class... Args>
    static void executeWhenApplicationIsActive(const lang::Function& call, Args&&... args) {
        executeWhenApplicationIsActive(call, std::vector<lang::Value>{lang::Value(std::forward<Args>(args))...});
    }

    static bool isApplicationActive();
    static bool isAIR();
    // The platform code names a desktop system: it contains "WIN", "MAC" or "LNX".
    static bool isDesktop();
    // The first three characters of the runtime's version string ("LNX").
    static const std::string& platform();
    // The runtime's version string from its fifth character on ("50,0,0,0").
    static const std::string& version();
    // The runtime's major version (the first run of digits in version()) is 15 or more.
    static bool supportsRelaxedTargetClearRequirement();

    // Back to the state before the first initialize, leaving the application object's events;
    // queued calls are dropped. For tests.
    static void reset();

private:
    static void onActivate(const lang::Ref<host::events::Event>& event);
    static void onDeactivate(const lang::Ref<host::events::Event>& event);

    struct WaitingCall {
        lang::Function call;
        std::vector<lang::Value> args;
    };

    static bool sInitialized;
    static bool sApplicationActive;
    static std::vector<WaitingCall> sWaitingCalls;
    static std::string sPlatform;
    static std::string sVersion;
    static bool sAIR;
};

}  // namespace engine::utils
