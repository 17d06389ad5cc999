#pragma once
// What the application may ask about the system it runs on. The values are fixed for a run of
// the desktop build; the back end may set the screen DPI it finds, and tests set and reset any
// of them.

#include <string>

namespace host::system {

class Capabilities {
public:
    Capabilities() = delete;

    // The runtime version this host layer implements: "LNX 50,0,0,0". The platform code comes
    // first, then a blank and four comma-separated numbers; the major number (50) is above every
    // threshold the engine checks (render targets may be cleared in any order from 15 on).
    static constexpr const char* kDefaultVersion = "LNX 50,0,0,0";
    static constexpr const char* kDefaultPlayerType = "Desktop";
    // A desktop screen counts as 96 DPI until the back end reports the display's own value.
    static constexpr double kDefaultScreenDPI = 96.0;

    static const std::string& version();
    static const std::string& playerType();
    // "Linux" followed by the kernel release ("Linux 6.1.0-18-amd64"), or just "Linux".
    static const std::string& os();
    static double screenDPI();

    static void setVersion(std::string value);
    static void setPlayerType(std::string value);
    static void setOs(std::string value);
    static void setScreenDPI(double value);

    // Back to the defaults above.
    static void reset();
};

}  // namespace host::system
