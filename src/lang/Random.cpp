/*
 * Supplies random() from either a process-wide 64-bit Mersenne Twister, seeded from
 * std::random_device on first use, or an installed function whose results are folded into [0, 1).
 */
#include "lang/Random.h"

#include <cmath>
#include <random>


namespace lang {

namespace {

std::mt19937_64& generator() {
    static std::mt19937_64 engine{std::random_device{}()};
    return engine;
}

double (*sSource)() = nullptr;

double fromGenerator() {
    // 53 random bits: every double of the form k / 2^53, never 1.
    return static_cast<double>(generator()() >> 11) * 0x1.0p-53;
}

}  // namespace

double random() {
    if (!sSource) return fromGenerator();
    double v = sSource();
    if (!(v >= 0.0 && v < 1.0)) {
        // Keeps the fractional part, so 1.25 gives 0.25 and -0.25 gives 0.75; NaN and infinities
        // give 0.
        v = std::isfinite(v) ? v - std::floor(v) : 0.0;
        if (v >= 1.0) v = 0.0;
    }
    return v;
}

void seedRandom(std::uint64_t seed) { generator().seed(seed); }

void setRandomSource(double (*source)()) { sSource = source; }

namespace detail {
void resetRandomForTests() {
    sSource = nullptr;
    generator().seed(std::random_device{}());
}
}  // namespace detail

}  // namespace lang
