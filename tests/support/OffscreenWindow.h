#pragma once
// A window runtime on SDL's offscreen video driver, for tests that draw through the real window
// back end without a display.

#include <memory>
#include <string>

#include "host/sdl/SdlRuntime.h"
#include "support/ScopedEnv.h"

namespace km2test {

// A 320 x 240 window, or null with the reason in `why`; the driver setting the process had is
// put back either way.
inline std::unique_ptr<host::sdl::SdlRuntime> offscreenWindow(std::string& why) {
    ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    host::sdl::SdlRuntime::Options options;
    options.width = 320;
    options.height = 240;
    return host::sdl::SdlRuntime::create(options, &why);
}

}  // namespace km2test
