#pragma once
// The texture filtering modes of images, quad batches and bitmap fonts. Static members only.

#include <string_view>

#include "lang/String.h"

namespace engine::textures {

class TextureSmoothing {
public:
    static constexpr const char* NONE = "none";
    static constexpr const char* BILINEAR = "bilinear";
    static constexpr const char* TRILINEAR = "trilinear";

    // Static-only: constructing one throws AbstractClassError.
    TextureSmoothing();

    // True for exactly "none", "bilinear" and "trilinear" (case-sensitive); false for null.
    static bool isValid(const lang::String& smoothing) noexcept;
};

}  // namespace engine::textures
