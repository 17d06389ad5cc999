/*
 * Lets the runtime fill a GCAchievement by property name: id takes a string or null, value takes
 * only a number, and any other name is refused.
 */
#include "net/zorovovirezud/ANETolvaneIOS/GCAchievement.h"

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

const std::string& GCAchievement::className() const {
    // Built once and returned by reference, so callers may keep the reference.
    static const std::string name = kClassName;
    return name;
}

SetResult GCAchievement::setProperty(std::string_view name, const lang::Value& v) {
    if (name == "id") return setString(id, v);
    // A non-number is refused, and value then stays as it was, NaN if never set.
    if (name == "value") {
        if (!v.isNumber()) return SetResult::TypeMismatch;
        value = v.toNumber();
        return SetResult::Ok;
    }
    return SetResult::NoSuchName;
}

}  // namespace net::zorovovirezud::ANETolvaneIOS
