/*
 * Blocks instantiation of the smoothing-mode holder and checks a given name against exactly its
 * three mode strings.
 */
#include "engine/textures/TextureSmoothing.h"

#include "engine/errors/AbstractClassError.h"

namespace engine::textures {

TextureSmoothing::TextureSmoothing() { throw errors::AbstractClassError(); }

bool TextureSmoothing::isValid(const lang::String& smoothing) noexcept {
    return smoothing == NONE || smoothing == BILINEAR || smoothing == TRILINEAR;
}

}  // namespace engine::textures
