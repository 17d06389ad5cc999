/*
 * Checks KeyMap's three lookups against one table: for each SDL key, the runtime key code, the key
 * location and the character code must match its row. The table shows the rules. Locations are 0
 * for ordinary keys, 1 and 2 for the left and right modifier keys, and 3 for the keypad. Shift and
 * caps lock each flip a letter's case and cancel each other out. Shift picks the symbol on digit
 * and punctuation keys. Keypad digits give a character only with num lock on. Keys with no
 * character give 0, and a key with no mapping (mute) gives 0 in all three.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "host/sdl/KeyMap.h"

namespace {

using host::sdl::KeyMap;

TEST(KeyMap, RuntimeKeyCodesLocationsAndCharacters) {
    struct Case {
        SDL_Keycode key;
        Uint16 mods;
        std::uint32_t keyCode;
        std::uint32_t location;
        std::uint32_t charCode;
    };
    // KMOD_SHIFT sets both shift bits, while KMOD_LSHIFT or KMOD_RSHIFT sets one; the rows use
    // both forms so either side counts as shift.
    const Case cases[] = {
        {SDLK_a, KMOD_NONE, 65, 0, 'a'},
        {SDLK_a, KMOD_LSHIFT, 65, 0, 'A'},
        {SDLK_z, KMOD_CAPS, 90, 0, 'Z'},
        {SDLK_z, KMOD_CAPS | KMOD_RSHIFT, 90, 0, 'z'},
        {SDLK_0, KMOD_NONE, 48, 0, '0'},
        {SDLK_9, KMOD_NONE, 57, 0, '9'},
        {SDLK_2, KMOD_SHIFT, 50, 0, '@'},
        {SDLK_ESCAPE, KMOD_NONE, 27, 0, 27},
        {SDLK_RETURN, KMOD_NONE, 13, 0, 13},
        {SDLK_KP_ENTER, KMOD_NONE, 13, 3, 13},
        {SDLK_SPACE, KMOD_NONE, 32, 0, ' '},
        {SDLK_BACKSPACE, KMOD_NONE, 8, 0, 8},
        {SDLK_TAB, KMOD_NONE, 9, 0, 9},
        {SDLK_DELETE, KMOD_NONE, 46, 0, 127},
        {SDLK_LEFT, KMOD_NONE, 37, 0, 0},
        {SDLK_UP, KMOD_NONE, 38, 0, 0},
        {SDLK_RIGHT, KMOD_NONE, 39, 0, 0},
        {SDLK_DOWN, KMOD_NONE, 40, 0, 0},
        {SDLK_F1, KMOD_NONE, 112, 0, 0},
        {SDLK_F12, KMOD_NONE, 123, 0, 0},
        {SDLK_F13, KMOD_NONE, 124, 0, 0},
        {SDLK_PAGEUP, KMOD_NONE, 33, 0, 0},
        {SDLK_HOME, KMOD_NONE, 36, 0, 0},
        {SDLK_LSHIFT, KMOD_NONE, 16, 1, 0},
        {SDLK_RSHIFT, KMOD_NONE, 16, 2, 0},
        {SDLK_LCTRL, KMOD_NONE, 17, 1, 0},
        {SDLK_RALT, KMOD_NONE, 18, 2, 0},
        {SDLK_LGUI, KMOD_NONE, 15, 1, 0},
        {SDLK_KP_0, KMOD_NUM, 96, 3, '0'},
        {SDLK_KP_7, KMOD_NUM, 103, 3, '7'},
        {SDLK_KP_7, KMOD_NONE, 103, 3, 0},
        {SDLK_KP_PLUS, KMOD_NONE, 107, 3, '+'},
        {SDLK_SEMICOLON, KMOD_NONE, 186, 0, ';'},
        {SDLK_SEMICOLON, KMOD_SHIFT, 186, 0, ':'},
        {SDLK_MINUS, KMOD_NONE, 189, 0, '-'},
        {SDLK_SLASH, KMOD_SHIFT, 191, 0, '?'},
        {SDLK_LEFTBRACKET, KMOD_NONE, 219, 0, '['},
        {SDLK_QUOTE, KMOD_SHIFT, 222, 0, '"'},
        {SDLK_MUTE, KMOD_NONE, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyMap::keyCode(c.key), c.keyCode) << SDL_GetKeyName(c.key);
        EXPECT_EQ(KeyMap::keyLocation(c.key), c.location) << SDL_GetKeyName(c.key);
        // The key's name and the modifier bits go into the failure message, since the loop alone
        // does not say which row failed.
        EXPECT_EQ(KeyMap::charCode(c.key, c.mods), c.charCode) << SDL_GetKeyName(c.key) << " mods " << c.mods;
    }
}

}  // namespace
