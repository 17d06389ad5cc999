/*
 * Converts between lang::String and runtime objects and builds the script-side result objects
 * through the NX native interface. Each builder creates its object by class name with NXNewObject,
 * then sets properties through the setObjectPropertyTo* helpers, which first make a runtime value
 * and then attach it. The first code other than NX_OK is returned unchanged, and a builder writes
 * its output reference only after every step succeeded.
 */
#include "native/GC_TypeConversion.h"

#include <chrono>
#include <limits>
#include <string>

namespace native {

NXResult GC_TypeConversion::getObjectAsString(NXObject object, lang::String& string) const {
    uint32_t length = 0;
    const uint8_t* text = nullptr;
    // The runtime supplies a pointer and byte length; the bytes are copied into a String at once.
    const NXResult r = NXGetObjectAsUTF8(object, &length, &text);
    if (r != NX_OK) return r;
    // Using the explicit length keeps embedded zero bytes and needs no terminator.
    string = lang::String(std::string(reinterpret_cast<const char*>(text), length));
    return NX_OK;
}

NXResult GC_TypeConversion::getStringAsObject(const lang::String& string, NXObject& object) const {
    // Null is rejected, while "" is passed on as an empty runtime string.
    if (string.isNull()) return NX_INVALID_ARGUMENT;
    const std::string& text = string.value();
    // The runtime takes a 32-bit length, so longer texts are refused instead of being cut.
    if (text.size() > std::numeric_limits<uint32_t>::max()) return NX_INVALID_ARGUMENT;
    return NXNewObjectFromUTF8(static_cast<uint32_t>(text.size()), reinterpret_cast<const uint8_t*>(text.data()),
                               &object);
}

NXResult GC_TypeConversion::getDateAsObject(const host::platform::Timestamp* date, NXObject& object) const {
    if (!date) return NX_INVALID_ARGUMENT;
    NXObject made = nullptr;
    NXResult r = NXNewObject(kDateClass, 0, nullptr, &made, nullptr);
    if (r != NX_OK) return r;
    // Seconds since the epoch as a double, then scaled: 1.5 seconds gives a "time" of 1500.
    const double seconds = std::chrono::duration<double>(date->time_since_epoch()).count();
    if ((r = setObjectPropertyToDouble(made, "time", seconds * 1000.0)) != NX_OK) return r;
    object = made;
    return NX_OK;
}

NXResult GC_TypeConversion::setObjectPropertyToString(NXObject object, const char* property,
                                                      const lang::String& string) const {
    // Checked before any runtime value is made, so a null string creates nothing.
    if (string.isNull()) return NX_INVALID_ARGUMENT;
    NXObject value = nullptr;
    const NXResult r = getStringAsObject(string, value);
    if (r != NX_OK) return r;
    return NXSetObjectProperty(object, property, value, nullptr);
}

NXResult GC_TypeConversion::setObjectPropertyToBool(NXObject object, const char* property, bool value) const {
    NXObject v = nullptr;
    // The bool crosses as the integer 1 or 0.
    const NXResult r = NXNewObjectFromBool(value ? 1 : 0, &v);
    if (r != NX_OK) return r;
    return NXSetObjectProperty(object, property, v, nullptr);
}

NXResult GC_TypeConversion::setObjectPropertyToInt(NXObject object, const char* property, std::int32_t value) const {
    NXObject v = nullptr;
    const NXResult r = NXNewObjectFromInt32(value, &v);
    if (r != NX_OK) return r;
    return NXSetObjectProperty(object, property, v, nullptr);
}

NXResult GC_TypeConversion::setObjectPropertyToDouble(NXObject object, const char* property, double value) const {
    NXObject v = nullptr;
    const NXResult r = NXNewObjectFromDouble(value, &v);
    if (r != NX_OK) return r;
    return NXSetObjectProperty(object, property, v, nullptr);
}

NXResult GC_TypeConversion::setObjectPropertyToDate(NXObject object, const char* property,
                                                    const host::platform::Timestamp* date) const {
    if (!date) return NX_INVALID_ARGUMENT;
    NXObject value = nullptr;
    const NXResult r = getDateAsObject(date, value);
    if (r != NX_OK) return r;
    return NXSetObjectProperty(object, property, value, nullptr);
}

NXResult GC_TypeConversion::getGKPlayerAsObject(const host::platform::LocalPlayer* player, NXObject& object) const {
    if (!player) return NX_INVALID_ARGUMENT;
    NXObject made = nullptr;
    NXResult r = NXNewObject(kPlayerClass, 0, nullptr, &made, nullptr);
    if (r != NX_OK) return r;
    // A null id or alias is left off the object rather than set as an empty string.
    if (const lang::String id = player->playerID(); !id.isNull()) {
        if ((r = setObjectPropertyToString(made, "id", id)) != NX_OK) return r;
    }
    if (const lang::String alias = player->alias(); !alias.isNull()) {
        if ((r = setObjectPropertyToString(made, "alias", alias)) != NX_OK) return r;
    }
    // Always false here, since the object is built from the local player.
    if ((r = setObjectPropertyToBool(made, "isFriend", false)) != NX_OK) return r;
    object = made;
    return NX_OK;
}

NXResult GC_TypeConversion::getGKScoreAsObject(const host::platform::Score* score,
                                               const host::platform::LocalPlayer* player, NXObject& object) const {
    if (!score || !player) return NX_INVALID_ARGUMENT;
    // Both numbers must fit in int32 before anything is made: a value of 3000000000 exceeds
    // 2147483647 and returns NX_INVALID_ARGUMENT.
    const auto fits = [](std::int64_t v) {
        return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
    };
    if (!fits(score->value) || !fits(score->rank)) return NX_INVALID_ARGUMENT;
    NXObject made = nullptr;
    NXResult r = NXNewObject(kScoreClass, 0, nullptr, &made, nullptr);
    if (r != NX_OK) return r;
    if (!score->category.isNull()) {
        if ((r = setObjectPropertyToString(made, "category", score->category)) != NX_OK) return r;
    }
    if ((r = setObjectPropertyToInt(made, "value", static_cast<std::int32_t>(score->value))) != NX_OK) return r;
    if (!score->formattedValue.isNull()) {
        if ((r = setObjectPropertyToString(made, "formattedValue", score->formattedValue)) != NX_OK) return r;
    }
    // Only a present date is converted, passing a pointer to the value it holds.
    if (score->date) {
        if ((r = setObjectPropertyToDate(made, "date", &*score->date)) != NX_OK) return r;
    }
    NXObject playerObject = nullptr;
    // The player object is built last but one; a failure there returns its code without setting
    // "player" or "rank".
    if ((r = getGKPlayerAsObject(player, playerObject)) != NX_OK) return r;
    if ((r = NXSetObjectProperty(made, "player", playerObject, nullptr)) != NX_OK) return r;
    if ((r = setObjectPropertyToInt(made, "rank", static_cast<std::int32_t>(score->rank))) != NX_OK) return r;
    object = made;
    return NX_OK;
}

NXResult GC_TypeConversion::getGKAchievementAsObject(const host::platform::Achievement* achievement,
                                                     NXObject& object) const {
    if (!achievement) return NX_INVALID_ARGUMENT;
    NXObject made = nullptr;
    NXResult r = NXNewObject(kAchievementClass, 0, nullptr, &made, nullptr);
    if (r != NX_OK) return r;
    if (!achievement->identifier.isNull()) {
        if ((r = setObjectPropertyToString(made, "id", achievement->identifier)) != NX_OK) return r;
    }
    // Percent becomes a fraction: 75 percent complete gives 0.75.
    if ((r = setObjectPropertyToDouble(made, "value", achievement->percentComplete / 100.0)) != NX_OK) return r;
    object = made;
    return NX_OK;
}

}  // namespace native
