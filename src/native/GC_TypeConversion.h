#pragma once
// Conversions between runtime objects and the native side's values, and the builders of the
// script-side result objects. Each method returns the native interface's result code: NX_OK, or
// NX_INVALID_ARGUMENT when a required input is missing, or the code of the interface call that
// failed (builders stop at the first failing step).

#include <cstdint>

#include "host/external/NativeInterface.h"
#include "host/platform/GameService.h"
#include "lang/String.h"

namespace native {

class GC_TypeConversion {
public:
    static constexpr const char* kLocalPlayerClass = "net.zorovovirezud.ANETolvaneIOS.GCLocalPlayer";
    static constexpr const char* kAchievementClass = "net.zorovovirezud.ANETolvaneIOS.GCAchievement";
    static constexpr const char* kPlayerClass = "net.zorovovirezud.ANETolvaneIOS.GCPlayer";

    // The object's text.
    NXResult getObjectAsString(NXObject object, lang::String& string) const;
    // A runtime string of exactly the text's bytes (no terminating zero crosses).
    NXResult getStringAsObject(const lang::String& string, NXObject& object) const;
    NXResult setObjectPropertyToString(NXObject object, const char* property, const lang::String& string) const;
    NXResult setObjectPropertyToBool(NXObject object, const char* property, bool value) const;
    NXResult setObjectPropertyToInt(NXObject object, const char* property, std::int32_t value) const;
    NXResult setObjectPropertyToDouble(NXObject object, const char* property, double value) const;
    // A GCPlayer: id and alias when present, then isFriend (false for the local player).
    NXResult getGKPlayerAsObject(const host::platform::LocalPlayer* player, NXObject& object) const;
    // A GCAchievement: id when present, value = percent complete / 100.
    NXResult getGKAchievementAsObject(const host::platform::Achievement* achievement, NXObject& object) const;
};

}  // namespace native
