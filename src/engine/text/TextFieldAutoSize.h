#pragma once
// The auto-size modes of a text field: which sides of its box follow the text.

namespace engine::text {

class TextFieldAutoSize {
public:
    // Throws AbstractClassError: the class only holds names.
    TextFieldAutoSize();

    static constexpr const char* NONE = "none";
    static constexpr const char* HORIZONTAL = "horizontal";
    static constexpr const char* VERTICAL = "vertical";
    static constexpr const char* BOTH_DIRECTIONS = "bothDirections";
};

}  // namespace engine::text
