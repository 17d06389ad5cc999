#pragma once
// The smallest power of two not below `number` (with a tolerance of 1e-9): numbers of 0 or
// below, and NaN, give 1. The int result holds at most 2^30; a larger number (beyond the
// tolerance) raises lang::ArgumentError.

#include <cstdint>

namespace engine::utils {

std::int32_t getNextPowerOfTwo(double number);

}  // namespace engine::utils
