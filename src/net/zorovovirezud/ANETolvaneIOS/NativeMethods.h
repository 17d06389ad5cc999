/*
 * Gives each native function of the extension a named constant, so the facade's callNative can
 * pass the name instead of a bare string. A name here only reaches the native side if it matches
 * the string that side registers.
 */
#pragma once
// The names of the extension's native functions.

namespace net::zorovovirezud::ANETolvaneIOS {

struct NativeMethods {
    static constexpr const char* isSupported = "GC_isSupported";
    static constexpr const char* authenticateLocalPlayer = "GC_authenticateLocalPlayer";
    static constexpr const char* getLocalPlayer = "GC_getLocalPlayer";
    static constexpr const char* reportAchievement = "GC_reportAchievement";
    // The native side registers no function of this name.
    static constexpr const char* showStandardAchievements = "GC_showStandardAchievements";
    static constexpr const char* getAchievements = "GC_getAchievements";
    static constexpr const char* getStoredAchievements = "GC_getStoredAchievements";
    // The names from here on have the TD_ prefix rather than GC_. They cover the cloud key-value
    // store and the safe-area query, not the game service.
    static constexpr const char* isCloudSupported = "TD_isCloudSupported";
    static constexpr const char* iCloudStore = "TD_iCloudStore";
    static constexpr const char* iCloudGetValue = "TD_iCloudGetValue";
    static constexpr const char* iCloudSync = "TD_iCloudSync";
    static constexpr const char* hasSafeArea = "TD_hasSafeArea";
};

}  // namespace net::zorovovirezud::ANETolvaneIOS
