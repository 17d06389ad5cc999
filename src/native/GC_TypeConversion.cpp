#include "native/GC_TypeConversion.h"

#include <limits>
#include <string>

namespace native {

NXResult GC_TypeConversion::getObjectAsString(NXObject object, lang::String& string) const {
    uint32_t length = 0;
    const uint8_t* text = nullptr;
    const NXResult r = NXGetObjectAsUTF8(object, &length, &text);
    if (r != NX_OK) return r;
    string = lang::String(std::string(reinterpret_cast<const char*>(text), length));
    return NX_OK;
}

NXResult GC_TypeConversion::getStringAsObject(const lang::String& string, NXObject& object) const {
    if (string.isNull()) return NX_INVALID_ARGUMENT;
    const std::string& text = string.value();
    if (text.size() > std::numeric_limits<uint32_t>::max()) return NX_INVALID_ARGUMENT;
    return NXNewObjectFromUTF8(static_cast<uint32_t>(text.size()), reinterpret_cast<const uint8_t*>(text.data()),
                               &object);
}

NXResult GC_TypeConversion::setObjectPropertyToString(NXObject object, const char* property,
                                                      const lang::String& string) const {
    if (string.isNull()) return NX_INVALID_ARGUMENT;
    NXObject value = nullptr;
    const NXResult r = getStringAsObject(string, value);
    if (r != NX_OK) return r;
    return NXSetObjectProperty(object, property, value, nullptr);
}

NXResult GC_TypeConversion::setObjectPropertyToBool(NXObject object, const char* property, bool value) const {
    NXObject v = nullptr;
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

NXResult GC_TypeConversion::getGKPlayerAsObject(const host::platform::LocalPlayer* player, NXObject& object) const {
    if (!player) return NX_INVALID_ARGUMENT;
    NXObject made = nullptr;
    NXResult r = NXNewObject(kPlayerClass, 0, nullptr, &made, nullptr);
    if (r != NX_OK) return r;
    if (const lang::String id = player->playerID(); !id.isNull()) {
        if ((r = setObjectPropertyToString(made, "id", id)) != NX_OK) return r;
    }
    if (const lang::String alias = player->alias(); !alias.isNull()) {
        if ((r = setObjectPropertyToString(made, "alias", alias)) != NX_OK) return r;
    }
    if ((r = setObjectPropertyToBool(made, "isFriend", false)) != NX_OK) return r;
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
    if ((r = setObjectPropertyToDouble(made, "value", achievement->percentComplete / 100.0)) != NX_OK) return r;
    object = made;
    return NX_OK;
}

}  // namespace native
