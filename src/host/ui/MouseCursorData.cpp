/*
 * Maps the time since a cursor was first shown to the index of its picture, repeating through the
 * pictures, and gives 0 for still cursors or bad clocks.
 */
#include "host/ui/MouseCursorData.h"

#include <cmath>

namespace host::ui {

std::size_t MouseCursorData::frameAt(double ms) const noexcept {
    if (data.size() < 2 || !(frameRate > 0.0) || !(ms > 0.0)) return 0;
    // At 30 frames per second, 250 ms gives floor(7.5) = 7, and with 4 pictures 7 mod 4 selects
    // picture 3.
    const double frame = std::floor(ms * frameRate / 1000.0);
    if (!std::isfinite(frame)) return 0;
    return static_cast<std::size_t>(std::fmod(frame, static_cast<double>(data.size())));
}

}  // namespace host::ui
