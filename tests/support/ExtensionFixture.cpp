#include "support/ExtensionFixture.h"

#include "host/external/ExtensionContext.h"
#include "host/external/ScriptObject.h"
#include "host/platform/Platform.h"
#include "native/GameCenterExtension.h"
#include "net/zorovovirezud/ANETolvaneIOS/GameCenter.h"

namespace km2test {

ExtensionFixture::ExtensionFixture()
    : previousSink_(host::platform::setSystemLogSink([this](const std::string& line) { systemLog.push_back(line); })) {
    resetExtensionStatics();
    host::Runtime::setCurrent(&rt);
    installFakes();
    native::GameCenterExtension::registerExtension();
}

ExtensionFixture::~ExtensionFixture() {
    resetExtensionStatics();
    host::Runtime::setCurrent(nullptr);
    host::platform::setSystemLogSink(std::move(previousSink_));
}

void ExtensionFixture::installFakes() {
    host::platform::Platform::install(gameService, cloud, device);
}

void ExtensionFixture::resetExtensionStatics() {
    net::zorovovirezud::ANETolvaneIOS::GameCenter::reset();
    host::external::ExtensionContext::unregisterAll();
    host::external::ScriptClasses::reset();
    native::GameCenterExtension::reset();
    host::platform::Platform::reset();
}

std::vector<std::string> ExtensionFixture::systemLogLines(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const auto& line : systemLog) {
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
}

}  // namespace km2test
