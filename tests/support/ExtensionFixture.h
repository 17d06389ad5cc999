#pragma once
// The platform-services extension on a headless runtime: the native side registered, platform
// services installed (scripted fakes by default), the runtime's trace and the system log
// captured; everything the extension keeps in statics goes back to its start state afterwards.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/headless/HeadlessRuntime.h"
#include "host/platform/Device.h"
#include "host/platform/systemLog.h"
#include "support/FakePlatformServices.h"
#include "support/TraceCapture.h"

namespace km2test {

class ExtensionFixture : public ::testing::Test {
protected:
    ExtensionFixture();
    ~ExtensionFixture() override;

    // Installs the fakes below again (after a test changed what is installed).
    void installFakes();

    // As a new process of the game would find things: every static back to its start, then the
    // runtime, the fakes (with what they hold, as the real services keep it), the extension and
    // the captures installed again (the trace starts empty).
    void restartProcess();

    // The system-log lines that start with prefix.
    std::vector<std::string> systemLogLines(const std::string& prefix = "") const;

    km2test::TraceCapture traced;
    host::headless::HeadlessRuntime rt;
    std::shared_ptr<FakeGameService> gameService = std::make_shared<FakeGameService>();
    std::shared_ptr<FakeKeyValueStore> cloud = std::make_shared<FakeKeyValueStore>();
    std::shared_ptr<host::platform::Device> device = std::make_shared<host::platform::Device>();
    std::vector<std::string> systemLog;
};

}  // namespace km2test
