/*
 * Only the throwing constructor is defined here; every packing helper is inline.
 */
#include "engine/utils/Color.h"

#include "engine/errors/AbstractClassError.h"

namespace engine::utils {

Color::Color() { throw errors::AbstractClassError(); }

}  // namespace engine::utils
