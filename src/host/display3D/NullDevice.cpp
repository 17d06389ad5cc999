/*
 * Writes width x height zero words, transparent black, since this device keeps no pixels.
 */
#include "host/display3D/NullDevice.h"

#include <algorithm>

namespace host::display3D {

void NullDevice::readBackBuffer(std::uint32_t* pixels, int width, int height) {
    std::fill(pixels, pixels + static_cast<std::ptrdiff_t>(width) * height, 0u);
}

}  // namespace host::display3D
