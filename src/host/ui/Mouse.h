#pragma once
// The native mouse cursor. Only the state that the engine and the game read and write is here:
// whether the device shows a pointer, and the name of the cursor it shows ("auto" at start).
// Registering cursor pictures by name comes with the back end that draws them.

#include <string>

namespace host::ui {

class Mouse {
public:
    Mouse() = delete;

    // True when the device has a pointer with a visible cursor; the back end sets it.
    static bool supportsCursor() noexcept { return sSupportsCursor; }
    static void setSupportsCursor(bool supported) noexcept { sSupportsCursor = supported; }

    // Name of the cursor shown. Names without a registered picture are kept as they are.
    static const std::string& cursor() noexcept { return sCursor; }
    static void setCursor(std::string name);

    // Back to the start state (tests).
    static void reset();

private:
    static inline bool sSupportsCursor = true;
    static inline std::string sCursor = "auto";
};

}  // namespace host::ui
