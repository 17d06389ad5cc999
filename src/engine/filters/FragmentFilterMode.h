#pragma once
// Where a filter's output goes relative to the unfiltered object. Static members only.

namespace engine::filters {

class FragmentFilterMode {
public:
    // Compare names as text (std::string, std::string_view), not as pointers.
    static constexpr const char* BELOW = "below";
    static constexpr const char* REPLACE = "replace";
    static constexpr const char* ABOVE = "above";

    // Static-only: constructing one throws AbstractClassError.
    FragmentFilterMode();
};

}  // namespace engine::filters
