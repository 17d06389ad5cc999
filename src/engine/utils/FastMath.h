#pragma once
// Cheap numeric approximations used wherever the engine builds rotation matrices, and branch-free
// helpers. Results must stay bit-identical to these exact formulas (operation order included):
// comparisons enter as 0/1 factors, so e.g. sin(-0.0) is +0.0 and max(-inf, 1) is NaN.
//
// The square roots reinterpret a 32-bit float as an integer through four scratch bytes of the heap
// (address 0 unless given; the heap never grants bytes 0..1023), so the rounding to float32 happens
// exactly where the bytes are stored. Everything is inline: these run for every transformed object.

#include <cstdint>

#include "engine/utils/memory/Memory.h"
#include "lang/Number.h"

namespace engine::utils {

class FastMath {
public:
    // Approximate sine: one wrap by 2π, a parabola, one refinement step.
    static double sin(double x) {
        x = x + 6.28318531 * flag(x < -3.14159265) - 6.28318531 * flag(x > 3.14159265);
        return parabola(x);
    }

    // Approximate cosine: the sine shifted by 1.57079632 (not exactly π/2), wrapped again once.
    static double cos(double x) {
        x = x + 6.28318531 * flag(x < -3.14159265) - 6.28318531 * flag(x > 3.14159265) + 1.57079632;
        x = x - 6.28318531 * flag(x > 3.14159265);
        return parabola(x);
    }

    // Approximate angle of the vector (x, y). The 2^-52 offset keeps the division away from 0/0.
    static double atan2(double y, double x) {
        const double sy = 1 - 2 * flag(y < 0);
        const double ay = sy * y + 2.220446049250313e-16;
        const double sx = 1 - 2 * flag(x < 0);
        const double r = (x - sx * ay) / (sx * x + ay);
        return sy * ((1 + 2 * flag(x < 0)) * 0.7853981634 + r * (0.1821 * r * r - 0.9675));
    }

    static double abs(double value) { return (1 - 2 * flag(value < 0)) * value; }
    // -1 or 1 (0 and NaN give 1).
    static double sign(double value) { return 1 - 2 * flag(value < 0); }
    // Blends both arguments: an infinite argument that is not chosen makes the result NaN.
    static double min(double value0, double value1) {
        const double t = flag(value0 < value1);
        return t * value0 + (1 - t) * value1;
    }
    static double max(double value0, double value1) {
        const double t = flag(value0 > value1);
        return t * value0 + (1 - t) * value1;
    }

    // Approximate square root and inverse square root; 0 gives 0, a negative value NaN.
    static double sqrt(double value) { return sqrt2(value, 0); }
    static double rsqrt(double value) { return rsqrt2(value, 0); }
    // The same with the four scratch bytes at `address` (outside the heap: lang::RangeError).
    static double sqrt2(double value, std::int32_t address) {
        double h, y;
        if (!estimate(value, address, h, y)) return value == 0 ? 0.0 : kNaN;
        return (y * value) * (1.5 - y * (h * y));
    }
    static double rsqrt2(double value, std::int32_t address) {
        double h, y;
        if (!estimate(value, address, h, y)) return value == 0 ? 0.0 : kNaN;
        return y * (1.5 - y * (h * y));
    }

    // Nearest integer, halves away from zero; wraps like the 32-bit integer conversion.
    static std::int32_t rint(double value) { return lang::toInt32(value + 0.5 - flag(value < 0)); }

    static bool isNaN(double n) { return n != n; }

private:
    static constexpr double kNaN = __builtin_nan("");

    static constexpr double flag(bool condition) { return condition ? 1.0 : 0.0; }

    static double parabola(double x) {
        const double k = 1 - 2 * flag(x > 0);
        const double y = x * (x * (k * 0.405284735) + 1.27323954);
        const double t = 1 - 2 * flag(y < 0);
        return y * (t * 0.225 * (y - t) + 1);
    }

    // The magic-constant estimate y of 1/sqrt(value) through the heap bytes, and h = value / 2.
    // False for 0 and negative values (NaN goes through).
    static bool estimate(double value, std::int32_t address, double& h, double& y) {
        if (value == 0 || value < 0) return false;
        h = value * 0.5;
        const auto at = static_cast<std::uint32_t>(address);
        memory::Memory::sf32(value, at);
        const std::int32_t i = memory::Memory::li32(at);
        memory::Memory::si32(static_cast<std::int32_t>(0x5F3759DFu - static_cast<std::uint32_t>(i >> 1)), at);
        y = memory::Memory::lf32(at);
        return true;
    }
};

}  // namespace engine::utils
