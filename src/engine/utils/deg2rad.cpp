/*
 * Degrees to radians: 90 gives 0.5 * pi, about 1.5708.
 */
#include "engine/utils/deg2rad.h"

namespace engine::utils {

double deg2rad(double deg) noexcept { return deg / 180.0 * 3.141592653589793; }

}  // namespace engine::utils
