/*
 * Static-only ScaleMode: the constructor always throws, and isValid compares text against the
 * three mode names.
 */
#include "engine/utils/ScaleMode.h"

#include "engine/errors/AbstractClassError.h"

namespace engine::utils {

ScaleMode::ScaleMode() { throw errors::AbstractClassError(); }

bool ScaleMode::isValid(std::string_view name) noexcept { return name == NONE || name == NO_BORDER || name == SHOW_ALL; }

}  // namespace engine::utils
