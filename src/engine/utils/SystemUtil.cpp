#include "engine/utils/SystemUtil.h"

#include <cctype>
#include <span>

#include "engine/errors/AbstractClassError.h"
#include "host/Runtime.h"
#include "host/desktop/NativeApplication.h"
#include "host/system/Capabilities.h"
#include "lang/Number.h"

namespace engine::utils {

bool SystemUtil::sInitialized = false;
bool SystemUtil::sApplicationActive = true;
std::vector<SystemUtil::WaitingCall> SystemUtil::sWaitingCalls;
std::string SystemUtil::sPlatform;
std::string SystemUtil::sVersion;
bool SystemUtil::sAIR = false;

namespace {

// The application object whose events we follow, so that reset leaves the right one.
lang::Ref<host::desktop::NativeApplication> sApplication;

}  // namespace

SystemUtil::SystemUtil() { throw errors::AbstractClassError(); }

void SystemUtil::initialize() {
    if (sInitialized) return;
    sInitialized = true;

    const std::string& runtimeVersion = host::system::Capabilities::version();
    sPlatform = runtimeVersion.substr(0, 3);
    sVersion = runtimeVersion.size() > 4 ? runtimeVersion.substr(4) : std::string();

    // A platform without the application object is not an error: the application then simply
    // counts as active for good.
    try {
        const lang::Ref<host::desktop::NativeApplication>& app = host::desktop::NativeApplication::nativeApplication();
        app->addEventListener(host::events::Event::ACTIVATE, lang::Function(&SystemUtil::onActivate), false, 0, true);
        app->addEventListener(host::events::Event::DEACTIVATE, lang::Function(&SystemUtil::onDeactivate), false, 0,
                              true);
        sApplication = app;
        sAIR = true;
    } catch (...) {
    }
}

void SystemUtil::onActivate(const lang::Ref<host::events::Event>& /*event*/) {
    sApplicationActive = true;
    // The queue is taken out before the calls run: a call that deactivates the application and
    // queues more work leaves that work for the next "activate" instead of losing it. One failing
    // call is reported and does not keep the others from running.
    std::vector<WaitingCall> calls;
    calls.swap(sWaitingCalls);
    for (const WaitingCall& waiting : calls)
        host::Runtime::guarded([&] { waiting.call.call(std::span<const lang::Value>(waiting.args)); });
}

void SystemUtil::onDeactivate(const lang::Ref<host::events::Event>& /*event*/) { sApplicationActive = false; }

void SystemUtil::executeWhenApplicationIsActive(const lang::Function& call, std::vector<lang::Value> args) {
    initialize();
    if (sApplicationActive)
        call.call(std::span<const lang::Value>(args));
    else
        sWaitingCalls.push_back(WaitingCall{call, std::move(args)});
}

bool SystemUtil::isApplicationActive() {
    initialize();
    return sApplicationActive;
}

bool SystemUtil::isAIR() {
    initialize();
    return sAIR;
}

bool SystemUtil::isDesktop() {
    initialize();
    for (const char* code : {"WIN", "MAC", "LNX"})
        if (sPlatform.find(code) != std::string::npos) return true;
    return false;
}

const std::string& SystemUtil::platform() {
    initialize();
    return sPlatform;
}

const std::string& SystemUtil::version() {
    initialize();
    return sVersion;
}

bool SystemUtil::supportsRelaxedTargetClearRequirement() {
    // Reading the version before anyone initialised would find no version at all.
    initialize();
    std::size_t start = 0;
    while (start < sVersion.size() && !std::isdigit(static_cast<unsigned char>(sVersion[start]))) ++start;
    std::size_t end = start;
    while (end < sVersion.size() && std::isdigit(static_cast<unsigned char>(sVersion[end]))) ++end;
    if (start == end) return false;  // no number in the version: not a runtime we know to be new enough
    return lang::parseNumber(std::string_view(sVersion).substr(start, end - start)) >= 15;
}

void SystemUtil::reset() {
    if (sApplication) {
        sApplication->removeEventListener(host::events::Event::ACTIVATE, lang::Function(&SystemUtil::onActivate));
        sApplication->removeEventListener(host::events::Event::DEACTIVATE,
                                          lang::Function(&SystemUtil::onDeactivate));
        sApplication = nullptr;
    }
    sInitialized = false;
    sApplicationActive = true;
    sWaitingCalls.clear();
    sPlatform.clear();
    sVersion.clear();
    sAIR = false;
}

}  // namespace engine::utils
