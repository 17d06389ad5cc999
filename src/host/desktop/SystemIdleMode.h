#pragma once
// Names for NativeApplication::systemIdleMode.

namespace host::desktop {

struct SystemIdleMode {
    SystemIdleMode() = delete;
    // The screen may dim and the system may sleep as the user's settings say.
    static constexpr const char* NORMAL = "normal";
    // The screen stays on and the system awake while the application runs.
    static constexpr const char* KEEP_AWAKE = "keepAwake";
};

}  // namespace host::desktop
