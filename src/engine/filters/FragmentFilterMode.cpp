/*
 * Makes FragmentFilterMode impossible to instantiate: its constructor always throws
 * AbstractClassError.
 */
#include "engine/filters/FragmentFilterMode.h"

#include "engine/errors/AbstractClassError.h"

namespace engine::filters {

FragmentFilterMode::FragmentFilterMode() { throw errors::AbstractClassError(); }

}  // namespace engine::filters
