#pragma once
// SDL keys as the runtime's keyboard events describe them: key codes (A-Z 65-90, digits 48-57,
// Enter 13, Escape 27, Space 32, arrows 37-40, F1 112, ...), the key's location (0 standard,
// 1 left, 2 right, 3 number pad) and the character code the key types with the given modifiers
// on a US layout (0 for keys that type nothing).
//
// Arguments are SDL_Keycode and SDL_Keymod values, taken as plain integers so that this header
// needs no SDL.

#include <cstdint>

namespace host::sdl {

class KeyMap {
public:
    KeyMap() = delete;

    // 0 for keys the runtime has no code for.
    static std::uint32_t keyCode(std::int32_t sdlKey) noexcept;
    static std::uint32_t keyLocation(std::int32_t sdlKey) noexcept;
    static std::uint32_t charCode(std::int32_t sdlKey, std::uint16_t sdlModifiers) noexcept;
};

}  // namespace host::sdl
