/*
 * Checks the static host description: its default version, player type, system name and screen
 * DPI, that each setter replaces its value, and that reset brings back every default.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/system/Capabilities.h"

namespace {

using host::system::Capabilities;

TEST(Capabilities, DescribesTheDesktopHostAndCanBeOverriddenForTests) {
    EXPECT_EQ(Capabilities::version(), "LNX 50,0,0,0");
    EXPECT_EQ(Capabilities::playerType(), "Desktop");
    // The game reads the system name: it must start with "Linux" and name no other system.
    EXPECT_EQ(Capabilities::os().rfind("Linux", 0), 0u);
    EXPECT_EQ(Capabilities::os().find("Mac"), std::string::npos);
    EXPECT_EQ(Capabilities::screenDPI(), 96.0);

    // These setters change process-wide values that every later call reads, so the reset at the
    // end keeps other tests from seeing the overridden description.
    Capabilities::setVersion("IOS 33,1,1,554");
    Capabilities::setOs("iPhone OS 16.1 iPod5,1");
    Capabilities::setScreenDPI(326);
    EXPECT_EQ(Capabilities::version(), "IOS 33,1,1,554");
    EXPECT_EQ(Capabilities::os(), "iPhone OS 16.1 iPod5,1");
    EXPECT_EQ(Capabilities::screenDPI(), 326.0);

    Capabilities::reset();
    EXPECT_EQ(Capabilities::version(), "LNX 50,0,0,0");
    EXPECT_EQ(Capabilities::screenDPI(), 96.0);
    EXPECT_EQ(Capabilities::os().rfind("Linux", 0), 0u);
}

}  // namespace
