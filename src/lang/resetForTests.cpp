/*
 * Resets this layer's statics by restoring the random source and reseeding its generator.
 */
#include "lang/resetForTests.h"

namespace lang {

namespace detail {
void resetRandomForTests();
}

void resetForTests() { detail::resetRandomForTests(); }

}  // namespace lang
