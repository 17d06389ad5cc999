/*
 * Translates SDL keycodes and modifier bits into the runtime's key codes, key locations and typed
 * characters. The three functions are independent and read only their arguments. keyCode() and
 * charCode() first test contiguous ranges of SDL keycodes, because SDL gives printable keys their
 * ASCII value, and then fall back to switches for single keys. The shifted() helper supplies the
 * US-layout shifted punctuation and digits for charCode().
 */
#include "host/sdl/KeyMap.h"

#include <SDL.h>

namespace host::sdl {

namespace {

// The character a shifted key types on a US layout, for the keys whose shifted form is not just
// the upper case letter.
char32_t shifted(char32_t c) noexcept {
    switch (c) {
        case '1': return '!';
        case '2': return '@';
        case '3': return '#';
        case '4': return '$';
        case '5': return '%';
        case '6': return '^';
        case '7': return '&';
        case '8': return '*';
        case '9': return '(';
        case '0': return ')';
        case ';': return ':';
        case '=': return '+';
        case ',': return '<';
        case '-': return '_';
        case '.': return '>';
        case '/': return '?';
        case '`': return '~';
        case '[': return '{';
        case '\\': return '|';
        case ']': return '}';
        case '\'': return '"';
        default: return c;
    }
}

}  // namespace

std::uint32_t KeyMap::keyCode(std::int32_t key) noexcept {
    // For example, SDLK_c is 'c', which gives 'c' - 'a' + 65 = 67.
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<std::uint32_t>(key - SDLK_a + 65);
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<std::uint32_t>(key - SDLK_0 + 48);
    // F1 to F12 become 112 to 123, and F13 to F15 continue at 124 to 126.
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<std::uint32_t>(key - SDLK_F1 + 112);
    if (key >= SDLK_F13 && key <= SDLK_F15) return static_cast<std::uint32_t>(key - SDLK_F13 + 124);
    // Keypad 1 to 9 become 97 to 105, and keypad 0 is 96, just below them.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return static_cast<std::uint32_t>(key - SDLK_KP_1 + 97);
    switch (key) {
        case SDLK_KP_0: return 96;
        case SDLK_BACKSPACE: return 8;
        case SDLK_TAB: return 9;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return 13;
        case SDLK_LGUI:
        case SDLK_RGUI: return 15;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return 16;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return 17;
        case SDLK_LALT:
        case SDLK_RALT: return 18;
        case SDLK_PAUSE: return 19;
        case SDLK_CAPSLOCK: return 20;
        case SDLK_ESCAPE: return 27;
        case SDLK_SPACE: return 32;
        case SDLK_PAGEUP: return 33;
        case SDLK_PAGEDOWN: return 34;
        case SDLK_END: return 35;
        case SDLK_HOME: return 36;
        case SDLK_LEFT: return 37;
        case SDLK_UP: return 38;
        case SDLK_RIGHT: return 39;
        case SDLK_DOWN: return 40;
        case SDLK_INSERT: return 45;
        case SDLK_DELETE: return 46;
        case SDLK_KP_MULTIPLY: return 106;
        case SDLK_KP_PLUS: return 107;
        case SDLK_KP_MINUS: return 109;
        case SDLK_KP_PERIOD: return 110;
        case SDLK_KP_DIVIDE: return 111;
        case SDLK_NUMLOCKCLEAR: return 144;
        case SDLK_SCROLLLOCK: return 145;
        case SDLK_SEMICOLON: return 186;
        case SDLK_EQUALS: return 187;
        case SDLK_COMMA: return 188;
        case SDLK_MINUS: return 189;
        case SDLK_PERIOD: return 190;
        case SDLK_SLASH: return 191;
        case SDLK_BACKQUOTE: return 192;
        case SDLK_LEFTBRACKET: return 219;
        case SDLK_BACKSLASH: return 220;
        case SDLK_RIGHTBRACKET: return 221;
        case SDLK_QUOTE: return 222;
        // Keys with no code here return 0, which the caller treats as "no key code".
        default: return 0;
    }
}

std::uint32_t KeyMap::keyLocation(std::int32_t key) noexcept {
    switch (key) {
        case SDLK_LSHIFT:
        case SDLK_LCTRL:
        case SDLK_LALT:
        case SDLK_LGUI: return 1;
        case SDLK_RSHIFT:
        case SDLK_RCTRL:
        case SDLK_RALT:
        case SDLK_RGUI: return 2;
        case SDLK_KP_0:
        case SDLK_KP_1:
        case SDLK_KP_2:
        case SDLK_KP_3:
        case SDLK_KP_4:
        case SDLK_KP_5:
        case SDLK_KP_6:
        case SDLK_KP_7:
        case SDLK_KP_8:
        case SDLK_KP_9:
        case SDLK_KP_ENTER:
        case SDLK_KP_MULTIPLY:
        case SDLK_KP_PLUS:
        case SDLK_KP_MINUS:
        case SDLK_KP_PERIOD:
        case SDLK_KP_DIVIDE:
        // NumLock counts as a number pad key, so it gets location 3 alongside the keypad digits.
        case SDLK_NUMLOCKCLEAR: return 3;
        default: return 0;
    }
}

std::uint32_t KeyMap::charCode(std::int32_t key, std::uint16_t mods) noexcept {
    const bool shift = (mods & KMOD_SHIFT) != 0;
    if (key >= SDLK_a && key <= SDLK_z) {
        // Shift and Caps Lock cancel each other out. Shift alone gives 'A', Caps Lock alone gives
        // 'A', and both together give 'a'.
        const bool upper = shift != ((mods & KMOD_CAPS) != 0);
        return static_cast<std::uint32_t>(key - SDLK_a + (upper ? 'A' : 'a'));
    }
    // Printable ASCII keycodes are their own character, so only the shifted form needs a lookup.
    // For example, Shift with '2' gives '@'.
    if (key >= 32 && key < 127) {
        const char32_t c = static_cast<char32_t>(key);
        return static_cast<std::uint32_t>(shift ? shifted(c) : c);
    }
    const bool numLock = (mods & KMOD_NUM) != 0;
    // Without NumLock the keypad digits act as navigation keys and type nothing.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return numLock ? static_cast<std::uint32_t>(key - SDLK_KP_1 + '1') : 0;
    switch (key) {
        case SDLK_KP_0: return numLock ? '0' : 0;
        case SDLK_KP_PERIOD: return numLock ? '.' : 0;
        case SDLK_BACKSPACE: return 8;
        case SDLK_TAB: return 9;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return 13;
        case SDLK_ESCAPE: return 27;
        // Delete types 127, although its key code is 46.
        case SDLK_DELETE: return 127;
        case SDLK_KP_MULTIPLY: return '*';
        case SDLK_KP_PLUS: return '+';
        case SDLK_KP_MINUS: return '-';
        case SDLK_KP_DIVIDE: return '/';
        default: return 0;
    }
}

}  // namespace host::sdl
