#pragma once
// Names of the ways a rectangle is fitted into another. Static members only.

#include <string_view>

namespace engine::utils {

class ScaleMode {
public:
    // Compare names as text (std::string, std::string_view), not as pointers.
    static constexpr const char* NONE = "none";
    static constexpr const char* NO_BORDER = "noBorder";
    static constexpr const char* SHOW_ALL = "showAll";

    // Static-only: constructing one throws AbstractClassError.
    ScaleMode();

    // True exactly for the three names (case-sensitive).
    static bool isValid(std::string_view name) noexcept;
};

}  // namespace engine::utils
