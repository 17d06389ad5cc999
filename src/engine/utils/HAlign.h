#pragma once
// Horizontal alignment names (text fields). Static members only.

#include <string_view>

namespace engine::utils {

class HAlign {
public:
    // Compare names as text (std::string, std::string_view), not as pointers.
    static constexpr const char* LEFT = "left";
    static constexpr const char* CENTER = "center";
    static constexpr const char* RIGHT = "right";

    // Static-only: constructing one throws AbstractClassError.
    HAlign();

    // True exactly for the three names (case-sensitive).
    static bool isValid(std::string_view name) noexcept;
};

}  // namespace engine::utils
