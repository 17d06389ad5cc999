#pragma once
// The language's Math.random: uniform doubles in [0, 1). The game draws its chances (idle
// variants, sound volumes, timer delays) from here. The source is seeded from the system at
// start; tests seed it (a fixed sequence, never a constant) or install their own source.

#include <cstdint>

namespace lang {

// The next number of the current source, in [0, 1).
double random();
// Restarts the built-in generator at `seed`: the same seed gives the same sequence.
void seedRandom(std::uint64_t seed);
// Makes `source` the source of random() (null: the built-in generator again). A value outside
// [0, 1) from it is folded back into the range.
void setRandomSource(double (*source)());

}  // namespace lang
