/*
 * Tests the process-wide NativeApplication object. Each call to nativeApplication returns the same
 * object. setActive sends activate or deactivate only when the state really changes, and a
 * listener that throws is reported through trace while the listeners after it still run.
 * setSystemIdleMode accepts only the two SystemIdleMode names and passes each real change to the
 * handler. reset puts back normal mode with no listeners.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/desktop/NativeApplication.h"
#include "host/desktop/SystemIdleMode.h"
#include "host/events/Event.h"
#include "lang/Error.h"
#include "lang/Function.h"
#include "support/TraceCapture.h"

namespace {

using host::desktop::NativeApplication;
using host::desktop::SystemIdleMode;

class NativeApplicationTest : public testing::Test {};

TEST_F(NativeApplicationTest, SendsActivateAndDeactivateOnChangesOnly) {
    const lang::Ref<NativeApplication>& app = NativeApplication::nativeApplication();
    EXPECT_EQ(app.get(), NativeApplication::nativeApplication().get());
    EXPECT_TRUE(app->isActive());

    std::vector<std::string> seen;
    const lang::Function record = [&](lang::Ref<host::events::Event> e) { seen.push_back(e->type()); };
    const lang::Function failing = [](lang::Ref<host::events::Event>) { throw lang::Error("listener failed"); };
    // Priority 1 puts the throwing listener ahead of record, so the recorded "deactivate" shows
    // that dispatch went on past the failure.
    app->addEventListener("deactivate", failing, false, 1);
    app->addEventListener("activate", record);
    app->addEventListener("deactivate", record);

    km2test::TraceCapture trace;
    // Already active, so no event; the second setActive(false) is dropped the same way.
    app->setActive(true);  // already active
    app->setActive(false);
    app->setActive(false);
    app->setActive(true);
    EXPECT_EQ(seen, (std::vector<std::string>{"deactivate", "activate"}));
    EXPECT_TRUE(app->isActive());
    // A failing listener is reported and the next one still runs.
    EXPECT_NE(trace.text().find("listener failed"), std::string::npos);
}

TEST_F(NativeApplicationTest, IdleModeTakesTheTwoNamesAndTellsTheBackEnd) {
    const lang::Ref<NativeApplication>& app = NativeApplication::nativeApplication();
    EXPECT_EQ(app->systemIdleMode(), "normal");
    std::vector<std::string> changes;
    app->setIdleModeHandler([&](const std::string& mode) { changes.push_back(mode); });

    app->setSystemIdleMode(SystemIdleMode::KEEP_AWAKE);
    // Setting the current mode again does not reach the handler: changes holds one "keepAwake".
    app->setSystemIdleMode(SystemIdleMode::KEEP_AWAKE);
    EXPECT_EQ(app->systemIdleMode(), "keepAwake");
    // An unknown name throws ArgumentError and leaves the mode as it was.
    EXPECT_THROW(app->setSystemIdleMode("awake"), lang::ArgumentError);
    EXPECT_EQ(app->systemIdleMode(), "keepAwake");
    app->setSystemIdleMode(SystemIdleMode::NORMAL);
    EXPECT_EQ(changes, (std::vector<std::string>{"keepAwake", "normal"}));

    // Without this reset, the mode and the listeners added here would carry into later tests
    // through the shared object.
    NativeApplication::reset();
    EXPECT_EQ(NativeApplication::nativeApplication()->systemIdleMode(), "normal");
    EXPECT_FALSE(NativeApplication::nativeApplication()->hasEventListener("activate"));
}

}  // namespace
