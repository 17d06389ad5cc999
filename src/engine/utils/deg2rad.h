#pragma once
// Degrees to radians: deg / 180 * pi.

namespace engine::utils {

double deg2rad(double deg) noexcept;

}  // namespace engine::utils
