/*
 * Static-only VAlign: construction always throws; isValid compares text, not pointers, against the
 * three names.
 */
#include "engine/utils/VAlign.h"

#include "engine/errors/AbstractClassError.h"

namespace engine::utils {

VAlign::VAlign() { throw errors::AbstractClassError(); }

bool VAlign::isValid(std::string_view name) noexcept { return name == TOP || name == CENTER || name == BOTTOM; }

}  // namespace engine::utils
