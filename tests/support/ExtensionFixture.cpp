/*
 * Sets up and resets the extension's test process. The constructor routes system-log lines into
 * systemLog, makes rt the current runtime, installs the fake services and registers the extension.
 * restartProcess repeats these steps after resetting the statics and clearing the trace, and the
 * fakes keep their own state.
 */
#include "support/ExtensionFixture.h"

#include "host/platform/Platform.h"
#include "native/GameCenterExtension.h"
#include "support/Statics.h"

namespace km2test {

ExtensionFixture::ExtensionFixture() {
    host::platform::setSystemLogSink([this](const std::string& line) { systemLog.push_back(line); });
    host::Runtime::setCurrent(&rt);
    installFakes();
    native::GameCenterExtension::registerExtension();
}

void ExtensionFixture::restartProcess() {
    resetStatics();
    traced.clear();
    traced.attach();
    host::platform::setSystemLogSink([this](const std::string& line) { systemLog.push_back(line); });
    host::Runtime::setCurrent(&rt);
    installFakes();
    native::GameCenterExtension::registerExtension();
}

// The extension's context and signals refer to the runtime: they go while it still lives.
ExtensionFixture::~ExtensionFixture() { resetStatics(); }

void ExtensionFixture::installFakes() {
    host::platform::Platform::install(gameService, cloud, device);
}

std::vector<std::string> ExtensionFixture::systemLogLines(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const auto& line : systemLog) {
        // rfind from position 0 is a starts-with test; the default empty prefix returns every
        // line.
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
}

}  // namespace km2test
