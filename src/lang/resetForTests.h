#pragma once
// Puts every static of this layer back to its start value. Test harnesses call each layer's
// resetForTests from lang up, before and after every test, and the benchmarks' support when it
// takes a game down.

namespace lang {

void resetForTests();

}  // namespace lang
