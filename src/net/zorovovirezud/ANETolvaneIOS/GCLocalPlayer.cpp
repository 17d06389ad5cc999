/*
 * Lets the runtime fill a GCLocalPlayer by property name: id and alias each take a string or null,
 * and any other name is refused.
 */
#include "net/zorovovirezud/ANETolvaneIOS/GCLocalPlayer.h"

namespace net::zorovovirezud::ANETolvaneIOS {

namespace {

using SetResult = host::external::ScriptObject::SetResult;

// A String property takes a string or null.
SetResult setString(lang::String& field, const lang::Value& value) {
    // Any other kind of value is refused, and the field keeps what it held before.
    if (!value.isString() && !value.isNull()) return SetResult::TypeMismatch;
    field = value.toStringValue();
    return SetResult::Ok;
}

}  // namespace

const std::string& GCLocalPlayer::className() const {
    // Built once and returned by reference, so callers may keep the reference.
    static const std::string name = kClassName;
    return name;
}

SetResult GCLocalPlayer::setProperty(std::string_view name, const lang::Value& v) {
    if (name == "id") return setString(id, v);
    if (name == "alias") return setString(alias, v);
    return SetResult::NoSuchName;
}

}  // namespace net::zorovovirezud::ANETolvaneIOS
