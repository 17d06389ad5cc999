/*
 * Tests SystemUtil, a static helper that reads the runtime version string from Capabilities once
 * and caches it. From that cache it answers platform, version, desktop and relaxed-clear queries.
 * It also follows the native application's activate and deactivate events, running or queuing
 * calls depending on whether the application is active. All of its state is static and shared by
 * every test: the cached parse, the registered listeners and the queue. reset clears the cache and
 * removes the listeners, initialize sets it up again, and setActive drives the events the
 * listeners react to.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/errors/AbstractClassError.h"
#include "engine/utils/SystemUtil.h"
#include "host/desktop/NativeApplication.h"
#include "host/system/Capabilities.h"
#include "lang/Error.h"
#include "lang/Function.h"
#include "support/TraceCapture.h"

namespace {

using engine::utils::SystemUtil;
using host::desktop::NativeApplication;
using host::system::Capabilities;

// SystemUtil sees this change only through its activate and deactivate listeners, so the tests
// that check its reaction call initialize first.
class SystemUtilTest : public testing::Test {
protected:
    static void setActive(bool active) { NativeApplication::nativeApplication()->setActive(active); }
};

TEST_F(SystemUtilTest, ParsesTheRuntimeVersion) {
    struct Case {
        const char* runtimeVersion;
        const char* platform;
        const char* version;
        bool desktop;
        bool relaxedClear;
    };
    // In these cases the platform is the text before the space, and the version is the text after
    // it (empty if there is none). Desktop is true only for WIN, MAC and LNX. Relaxed clearing
    // holds exactly when the leading version number is at least 15.
    const Case cases[] = {
        {"IOS 33,1,1,554", "IOS", "33,1,1,554", false, true},
        {"WIN 14,0,0,1", "WIN", "14,0,0,1", true, false},
        {"MAC 15,0,0,0", "MAC", "15,0,0,0", true, true},   // 15 is the first relaxed version
        {"LNX 50,0,0,0", "LNX", "50,0,0,0", true, true},   // what our host reports
        {"AND 9,2,0,1", "AND", "9,2,0,1", false, false},
        {"LNX 9", "LNX", "9", true, false},                // digits compared as a number, not as text
        {"LNX", "LNX", "", true, false},                   // no version at all: not relaxed
        {"WI", "WI", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runtimeVersion);
        // Each case resets first, because without a reset a second setVersion is ignored (see
        // ReadsTheVersionOnlyOnce).
        SystemUtil::reset();
        Capabilities::setVersion(c.runtimeVersion);
        EXPECT_EQ(SystemUtil::platform(), c.platform);
        EXPECT_EQ(SystemUtil::version(), c.version);
        EXPECT_EQ(SystemUtil::isDesktop(), c.desktop);
        EXPECT_EQ(SystemUtil::supportsRelaxedTargetClearRequirement(), c.relaxedClear);
    }
}

TEST_F(SystemUtilTest, OnOurHostTheApplicationObjectExists) {
    EXPECT_TRUE(SystemUtil::isAIR());
    EXPECT_TRUE(SystemUtil::isApplicationActive());
    EXPECT_TRUE(NativeApplication::nativeApplication()->hasEventListener("activate"));
    EXPECT_TRUE(NativeApplication::nativeApplication()->hasEventListener("deactivate"));
    // A filter asking before the engine initialised still gets the host's answer.
    SystemUtil::reset();
    // After reset the next query parses the host's own report again, so it gets a real answer and
    // not a default.
    EXPECT_TRUE(SystemUtil::supportsRelaxedTargetClearRequirement());
}

// The first query caches the parse. A later setVersion changes neither platform nor version, and
// initialize does not re-read it either: "IOS" stays non-desktop.
TEST_F(SystemUtilTest, ReadsTheVersionOnlyOnce) {
    Capabilities::setVersion("IOS 33,1,1,554");
    EXPECT_EQ(SystemUtil::platform(), "IOS");
    Capabilities::setVersion("WIN 14,0,0,1");
    EXPECT_EQ(SystemUtil::platform(), "IOS");
    EXPECT_EQ(SystemUtil::version(), "33,1,1,554");
    SystemUtil::initialize();
    EXPECT_FALSE(SystemUtil::isDesktop());
}

TEST_F(SystemUtilTest, FollowsActivateAndDeactivate) {
    SystemUtil::initialize();
    setActive(false);
    EXPECT_FALSE(SystemUtil::isApplicationActive());
    setActive(true);
    EXPECT_TRUE(SystemUtil::isApplicationActive());

    // After reset nothing listens any more.
    SystemUtil::reset();
    // Once reset has removed the listeners, setActive no longer reaches SystemUtil.
    EXPECT_FALSE(NativeApplication::nativeApplication()->hasEventListener("activate"));
}

// While active, a call runs at once. While inactive, calls are queued with their arguments and run
// in queue order on the next activate; the queue is then empty.
TEST_F(SystemUtilTest, QueuedCallsWaitForActivateAndRunInOrderWithTheirArguments) {
    std::vector<std::string> log;
    const lang::Function two = [&](int n, std::string s) { log.push_back("two " + std::to_string(n) + " " + s); };
    const lang::Function none = [&]() { log.push_back("none"); };

    SystemUtil::executeWhenApplicationIsActive(two, 0, "now");
    EXPECT_EQ(log, std::vector<std::string>{"two 0 now"});
    log.clear();

    setActive(false);
    SystemUtil::executeWhenApplicationIsActive(two, 1, "a");
    SystemUtil::executeWhenApplicationIsActive(none);
    SystemUtil::executeWhenApplicationIsActive(two, 3, "c");
    EXPECT_TRUE(log.empty());

    setActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"two 1 a", "none", "two 3 c"}));

    // The queue is worked off once.
    log.clear();
    setActive(false);
    setActive(true);
    EXPECT_TRUE(log.empty());
}

// Activate works off only the calls queued before it. A call that throws is reported through trace
// and does not stop the ones after it. "last" still runs even though nested deactivated the
// application, while "inner later", queued during the drain, waits for the next activate.
TEST_F(SystemUtilTest, WorkingOffTheQueueLosesNothing) {
    std::vector<std::string> log;
    const lang::Function later = [&](std::string s) { log.push_back(s); };
    // Runs while active: a call it makes runs at once. Then it leaves the foreground again, and
    // what it queues after that waits for the next "activate".
    const lang::Function nested = [&]() {
        SystemUtil::executeWhenApplicationIsActive(later, "inner now");
        setActive(false);
        SystemUtil::executeWhenApplicationIsActive(later, "inner later");
    };
    const lang::Function failing = [&]() { throw lang::Error("queued call failed"); };

    SystemUtil::initialize();
    setActive(false);
    SystemUtil::executeWhenApplicationIsActive(failing);
    SystemUtil::executeWhenApplicationIsActive(nested);
    SystemUtil::executeWhenApplicationIsActive(later, "last");

    // Captures traced output so the failing call's message can be found below.
    km2test::TraceCapture trace;
    setActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"inner now", "last"}));
    EXPECT_NE(trace.text().find("queued call failed"), std::string::npos);

    setActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"inner now", "last", "inner later"}));
}

TEST_F(SystemUtilTest, CannotBeInstantiated) {
    EXPECT_THROW(SystemUtil(), engine::errors::AbstractClassError);
}

}  // namespace
