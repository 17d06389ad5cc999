#pragma once
// The back buffer a headless GPU device presented last (CapturingGlPlatform keeps it), for
// screenshots: premultiplied 0xAARRGGBB, top row first, shown at (x, y) of the stage.

#include <cstdint>
#include <vector>

namespace host::display {
class BitmapData;
}

namespace host::headless {

struct CapturedFrame {
    bool armed = true;  // presents are copied only while armed
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    double x = 0.0;
    double y = 0.0;
    std::uint64_t presents = 0;  // copies made so far

    // Copies the frame (opaque) onto `target` at its position; nothing when none was kept.
    void paint(display::BitmapData& target) const;
};

}  // namespace host::headless
