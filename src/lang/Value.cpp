/*
 * Implements Value's constructors, reference counting, coercions and strict equality. A string
 * value holds the same String::Rep pointer a lang::String does, so converting between the two only
 * adjusts the shared count. Objects and arrays are counted through Object's retain and release.
 * release() always leaves the value Null, so a value that has been released or moved from holds
 * nothing to free.
 */
#include "lang/Value.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "lang/Number.h"

namespace lang {

Value::Value(const char* s) {
    // A null pointer leaves type_ at its default Null, so only the pointer field needs clearing.
    if (!s) {
        u_.o = nullptr;
        return;
    }
    type_ = Type::String;
    u_.s = new String::Rep{1, std::string(s)};
}

Value::Value(std::string_view s) : type_(Type::String) { u_.s = new String::Rep{1, std::string(s)}; }
Value::Value(const std::string& s) : type_(Type::String) { u_.s = new String::Rep{1, s}; }
Value::Value(std::string&& s) : type_(Type::String) { u_.s = new String::Rep{1, std::move(s)}; }

// Shares the String's Rep instead of copying the text; the added count is dropped by release().
Value::Value(const String& s) noexcept {
    if (!s.rep_) {
        u_.o = nullptr;
        return;
    }
    type_ = Type::String;
    u_.s = s.rep_;
    ++u_.s->refs;
}

Value Value::newArray(std::vector<Value> items) { return Value(make<Array>(std::move(items))); }
Value Value::newArray(std::initializer_list<Value> items) { return Value(make<Array>(items)); }

// Only the three reference kinds hold a count; bool, int, double and null need nothing.
void Value::retain() const noexcept {
    switch (type_) {
        case Type::String: ++u_.s->refs; break;
        case Type::Object:
        case Type::Array: u_.o->retain(); break;
        default: break;
    }
}

void Value::release() noexcept {
    switch (type_) {
        case Type::String: String::release(u_.s); break;
        case Type::Object:
        case Type::Array: u_.o->release(); break;
        default: break;
    }
    // Resetting to Null after dropping the reference makes a second release() do nothing.
    type_ = Type::Null;
    u_.o = nullptr;
}

bool Value::toBoolean() const noexcept {
    switch (type_) {
        case Type::Null: return false;
        case Type::Bool: return u_.b;
        case Type::Int: return u_.i != 0;
        // NaN is false, like 0 and -0.
        case Type::Double: return u_.d != 0 && !std::isnan(u_.d);
        case Type::String: return !u_.s->text.empty();
        case Type::Object:
        case Type::Array: return true;
    }
    return false;
}

double Value::toNumber() const {
    switch (type_) {
        case Type::Null: return 0.0;
        case Type::Bool: return u_.b ? 1.0 : 0.0;
        case Type::Int: return u_.i;
        case Type::Double: return u_.d;
        case Type::String: return parseNumber(u_.s->text);
        case Type::Object: return std::numeric_limits<double>::quiet_NaN();
        // An array is coerced through its joined text, so a one-element array holding 5 gives the
        // text "5" and then parses it.
        case Type::Array: return parseNumber(toString());
    }
    return 0.0;
}

std::int32_t Value::toInt32() const {
    // An Int is returned directly, skipping the round trip through double.
    if (type_ == Type::Int) return u_.i;
    return lang::toInt32(toNumber());
}

std::uint32_t Value::toUint32() const {
    if (type_ == Type::Int) return static_cast<std::uint32_t>(u_.i);
    return lang::toUint32(toNumber());
}

namespace {

// "[object ClassName]" with the class's unqualified name, as the language prints objects.
std::string objectText(const Object* o) {
    // typeid on *o names the dynamic class; if demangling fails the mangled name is printed
    // instead.
    const char* mangled = typeid(*o).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = (status == 0 && demangled) ? demangled.get() : mangled;
    // Keeps only the text after the last "::", so "game::Hero" prints as "[object Hero]".
    auto colon = name.rfind("::");
    if (colon != std::string::npos) name.erase(0, colon + 2);
    return "[object " + name + "]";
}

}  // namespace

std::string Value::toString() const {
    switch (type_) {
        case Type::Null: return "null";
        case Type::Bool: return u_.b ? "true" : "false";
        case Type::Int: return str(u_.i);
        case Type::Double: return str(u_.d);
        case Type::String: return u_.s->text;
        case Type::Object: return objectText(u_.o);
        case Type::Array: {
            std::string out;
            const auto& items = static_cast<const Array*>(u_.o)->values();
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (i) out += ',';
                // A null element adds nothing between its commas: elements 1, null, 3 give "1,,3".
                if (!items[i].isNull()) out += items[i].toString();
            }
            return out;
        }
    }
    return {};
}

String Value::toStringValue() const {
    if (type_ == Type::Null) return String();
    if (type_ == Type::String) {
        String s;
        // Shares the Rep and adds one reference, so the text is not copied.
        s.rep_ = u_.s;
        ++u_.s->refs;
        return s;
    }
    return String(toString());
}

const std::string& Value::stringRef() const noexcept {
    if (type_ == Type::String) return u_.s->text;
    static const std::string empty;
    return empty;
}

Ref<Array> Value::array() const noexcept {
    return type_ == Type::Array ? Ref<Array>(static_cast<Array*>(u_.o)) : Ref<Array>();
}

bool Value::strictEquals(const Value& o) const noexcept {
    // Int and Double compare by numeric value, so 1 and 1.0 are equal while NaN never equals
    // anything.
    if (isNumber() && o.isNumber()) {
        if (type_ == Type::Int && o.type_ == Type::Int) return u_.i == o.u_.i;
        const double a = type_ == Type::Int ? u_.i : u_.d;
        const double b = o.type_ == Type::Int ? o.u_.i : o.u_.d;
        return a == b;
    }
    if (type_ != o.type_) return false;
    switch (type_) {
        case Type::Null: return true;
        case Type::Bool: return u_.b == o.u_.b;
        // The same Rep pointer skips the text comparison; different Reps still compare by text.
        case Type::String: return u_.s == o.u_.s || u_.s->text == o.u_.s->text;
        case Type::Object:
        case Type::Array: return u_.o == o.u_.o;
        default: return false;
    }
}

}  // namespace lang
