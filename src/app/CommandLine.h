#pragma once
// The command line of kelpmoor2:
//   kelpmoor2 [--data DIR] [--storage DIR] [--window WxH] [--fullscreen]
//             [--headless --frames N --screenshot FILE] [--services local|none]
// Options take their value as the next argument or after "=" (--window=800x600).
//   --data DIR         the data root holding Data/ (default: the installed data)
//   --storage DIR      the storage directory (default: $XDG_DATA_HOME/kelpmoor2)
//   --window WxH       window (or, headless, stage) size, each side 32..8192; default 1024x768
//   --fullscreen       full screen on the desktop's display mode (not with --headless)
//   --headless         no window: virtual clock, frames as fast as they run
//   --frames N         stop after N frames (N >= 1); without it the run lasts until quit
//   --screenshot FILE  write the last frame as PNG when the run ends
//   --lose-context-after N
//                      the GPU device goes away after N frames (N >= 1) and a new context is
//                      announced, as when the system takes the device (to see the restore)
//   --services MODE    platform services: "local" (the desktop's game service and cloud store,
//                      files in the storage directory) or "none" (no platform-services
//                      extension: the game sees no game service and no cloud store); the
//                      default is chosen when building (KM2_PLATFORM_SERVICES, "local")
//   --help, -h         the usage text

#include <cstdint>
#include <string>
#include <vector>

namespace app {

class CommandLine {
public:
    struct Options {
        std::string dataDirectory;
        std::string storageDirectory;
        int width = 1024;
        int height = 768;
        bool fullscreen = false;
        bool headless = false;
        std::int64_t frames = -1;  // -1: until quit
        std::string screenshot;
        std::int64_t loseContextAfter = -1;  // -1: never
        std::string services = defaultServices();
        bool help = false;
    };

    CommandLine() = delete;

    // Parses the arguments after the program name. False with a one-line reason in `error`
    // for anything it does not accept.
    static bool parse(const std::vector<std::string>& args, Options& options, std::string& error);
    static const char* usage() noexcept;
    // The platform services of a run without --services.
    static const char* defaultServices() noexcept;
};

}  // namespace app
