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
    // The script side defines no player or score class; a conversion into one answers
    // NX_NO_SUCH_NAME until it does.
    static constexpr const char* kPlayerClass = "net.zorovovirezud.ANETolvaneIOS.GCPlayer";
    static constexpr const char* kScoreClass = "net.zorovovirezud.ANETolvaneIOS.GCScore";
    static constexpr const char* kDateClass = "Date";

    // The object's text.
    NXResult getObjectAsString(NXObject object, lang::String& string) const;
    // A runtime string of exactly the text's bytes (no terminating zero crosses).
    NXResult getStringAsObject(const lang::String& string, NXObject& object) const;
    // A runtime Date whose "time" is the instant in milliseconds since 1970 (whole milliseconds,
    // as the runtime keeps them).
    NXResult getDateAsObject(const host::platform::Timestamp* date, NXObject& object) const;
    NXResult setObjectPropertyToString(NXObject object, const char* property, const lang::String& string) const;
    NXResult setObjectPropertyToBool(NXObject object, const char* property, bool value) const;
    NXResult setObjectPropertyToInt(NXObject object, const char* property, std::int32_t value) const;
    NXResult setObjectPropertyToDouble(NXObject object, const char* property, double value) const;
    NXResult setObjectPropertyToDate(NXObject object, const char* property, const host::platform::Timestamp* date) const;
    // A GCPlayer: id and alias when present, then isFriend (false for the local player).
    NXResult getGKPlayerAsObject(const host::platform::LocalPlayer* player, NXObject& object) const;
    // A GCScore: category when present, value, formattedValue when present, date when present,
    // player (as getGKPlayerAsObject makes it), rank. A value or rank outside the 32-bit range
    // is NX_INVALID_ARGUMENT (nothing is made) rather than a number cut to 32 bits.
    NXResult getGKScoreAsObject(const host::platform::Score* score, const host::platform::LocalPlayer* player,
                                NXObject& object) const;
    // A GCAchievement: id when present, value = percent complete / 100.
    NXResult getGKAchievementAsObject(const host::platform::Achievement* achievement, NXObject& object) const;
};

}  // namespace native
