/*
 * Blocks instantiation and checks alignment names; std::string_view equality with a C string
 * compares characters.
 */
#include "engine/utils/HAlign.h"

#include "engine/errors/AbstractClassError.h"

namespace engine::utils {

HAlign::HAlign() { throw errors::AbstractClassError(); }

bool HAlign::isValid(std::string_view name) noexcept { return name == LEFT || name == CENTER || name == RIGHT; }

}  // namespace engine::utils
