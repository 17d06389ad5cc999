#pragma once
// Vertical alignment names (text fields). Static members only.

#include <string_view>

namespace engine::utils {

class VAlign {
public:
    // Compare names as text (std::string, std::string_view), not as pointers.
    static constexpr const char* TOP = "top";
    static constexpr const char* CENTER = "center";
    static constexpr const char* BOTTOM = "bottom";

    // Static-only: constructing one throws AbstractClassError.
    VAlign();

    // True exactly for the three names (case-sensitive).
    static bool isValid(std::string_view name) noexcept;
};

}  // namespace engine::utils
