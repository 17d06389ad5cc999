#pragma once
// Puts every static of this layer back to its start value. Test harnesses call each layer's
// resetForTests from lang up, before and after every test; nothing else calls it.

namespace lang {

void resetForTests();

}  // namespace lang
