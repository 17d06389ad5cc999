#pragma once
// Untyped data as the language carried it (event data, tween arguments, extension values,
// callback arguments): a small variant of null, bool, int (int32), Number (double), string,
// object reference and array.
//
// A Value is 16 bytes; strings, objects and arrays are shared by reference count, so copying a
// Value never copies text or elements. Conversions follow the language's coercions:
//   toNumber   null 0, bool 0/1, string parsed (lang::parseNumber), object NaN, array via its text
//   toInt32/toUint32   toNumber, then wrapped (lang::toInt32 / lang::toUint32)
//   toBoolean  null false, number neither 0 nor NaN, string not empty, object and array true
//   toString   "null", "true"/"false", numbers through lang::str, "[object ClassName]" for
//              objects, arrays as their elements' texts joined by "," (null elements empty)
// operator== is the language's strict equality (===): int and double compare by value (so NaN
// is not equal to itself), strings by text, objects and arrays by identity.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "lang/Object.h"
#include "lang/String.h"

namespace lang {

class Array;

class Value {
public:
    enum class Type : std::uint8_t { Null, Bool, Int, Double, String, Object, Array };

    Value() noexcept { u_.o = nullptr; }
    Value(std::nullptr_t) noexcept : Value() {}
    // Only a real bool becomes a bool (no pointer or number slips in through conversion).
    template <class B, std::enable_if_t<std::is_same_v<B, bool>, int> = 0>
    Value(B b) noexcept : type_(Type::Bool) { u_.b = b; }
    // Integers that fit in int32 are ints; any other number is a double.
    template <class N, std::enable_if_t<std::is_arithmetic_v<N> && !std::is_same_v<N, bool>, int> = 0>
    Value(N n) noexcept {
        if constexpr (std::is_integral_v<N>) {
            if (std::in_range<std::int32_t>(n)) {
                type_ = Type::Int;
                u_.i = static_cast<std::int32_t>(n);
            } else {
                type_ = Type::Double;
                u_.d = static_cast<double>(n);
            }
        } else {
            type_ = Type::Double;
            u_.d = static_cast<double>(n);
        }
    }
    // A null pointer gives the null value.
    Value(const char* s);
    Value(std::string_view s);
    Value(const std::string& s);
    Value(std::string&& s);
    // The null string gives the null value.
    Value(const String& s) noexcept;
    // Any Object subclass; an Array becomes an array value. Null gives the null value.
    template <class T, std::enable_if_t<std::is_base_of_v<Object, T>, int> = 0>
    Value(T* p) noexcept { setObject(p); }
    template <class T, std::enable_if_t<std::is_base_of_v<Object, T>, int> = 0>
    Value(const Ref<T>& r) noexcept { setObject(r.get()); }

    // A new array value holding these elements.
    static Value newArray(std::vector<Value> items = {});
    static Value newArray(std::initializer_list<Value> items);

    Value(const Value& o) noexcept : type_(o.type_), u_(o.u_) { retain(); }
    Value(Value&& o) noexcept : type_(o.type_), u_(o.u_) {
        o.type_ = Type::Null;
        o.u_.o = nullptr;
    }
    Value& operator=(const Value& o) noexcept { Value(o).swap(*this); return *this; }
    Value& operator=(Value&& o) noexcept { Value(std::move(o)).swap(*this); return *this; }
    ~Value() { release(); }
    void swap(Value& o) noexcept {
        std::swap(type_, o.type_);
        std::swap(u_, o.u_);
    }

    Type type() const noexcept { return type_; }
    bool isNull() const noexcept { return type_ == Type::Null; }
    bool isBool() const noexcept { return type_ == Type::Bool; }
    bool isInt() const noexcept { return type_ == Type::Int; }
    bool isDouble() const noexcept { return type_ == Type::Double; }
    bool isNumber() const noexcept { return type_ == Type::Int || type_ == Type::Double; }
    bool isString() const noexcept { return type_ == Type::String; }
    bool isObject() const noexcept { return type_ == Type::Object; }
    bool isArray() const noexcept { return type_ == Type::Array; }

    bool toBoolean() const noexcept;
    double toNumber() const;
    std::int32_t toInt32() const;
    std::uint32_t toUint32() const;
    std::string toString() const;
    // The value as a String parameter receives it: null stays null, anything else its text.
    String toStringValue() const;

    // The text of a string value without copying; "" for other kinds.
    const std::string& stringRef() const noexcept;
    // The referenced object (also for arrays), or nullptr.
    Object* object() const noexcept {
        return (type_ == Type::Object || type_ == Type::Array) ? u_.o : nullptr;
    }
    // The object as a T, null when this is not an object of that class ("as" in the language).
    template <class T>
    Ref<T> as() const noexcept {
        return Ref<T>(dynamic_cast<T*>(object()));
    }
    // The array, or null when this is not an array.
    Ref<Array> array() const noexcept;

    // Strict equality (===).
    friend bool operator==(const Value& a, const Value& b) noexcept { return a.strictEquals(b); }
    bool strictEquals(const Value& o) const noexcept;

    friend std::ostream& operator<<(std::ostream& os, const Value& v) { return os << v.toString(); }

private:
    template <class T>
    void setObject(T* p) noexcept;
    void retain() const noexcept;
    void release() noexcept;

    Type type_ = Type::Null;
    union U {
        bool b;
        std::int32_t i;
        double d;
        Object* o;
        String::Rep* s;
    } u_;
};

// The language's Array: a shared, growable list of Values.
class Array : public Object {
public:
    Array() = default;
    Array(std::initializer_list<Value> items) : items_(items) {}
    explicit Array(std::vector<Value> items) : items_(std::move(items)) {}

    std::size_t size() const noexcept { return items_.size(); }
    // Reading past the end gives null, as the language's missing elements do.
    Value get(std::size_t i) const { return i < items_.size() ? items_[i] : Value(); }
    const Value& operator[](std::size_t i) const { return items_[i]; }
    Value& operator[](std::size_t i) { return items_[i]; }
    void push(Value v) { items_.push_back(std::move(v)); }
    std::vector<Value>& values() noexcept { return items_; }
    const std::vector<Value>& values() const noexcept { return items_; }
    auto begin() noexcept { return items_.begin(); }
    auto end() noexcept { return items_.end(); }
    auto begin() const noexcept { return items_.begin(); }
    auto end() const noexcept { return items_.end(); }

private:
    std::vector<Value> items_;
};

template <class T>
void Value::setObject(T* p) noexcept {
    if (!p) {
        type_ = Type::Null;
        u_.o = nullptr;
        return;
    }
    bool isArray;
    if constexpr (std::is_base_of_v<Array, T>) {
        isArray = true;
    } else if constexpr (std::is_base_of_v<T, Array>) {
        isArray = dynamic_cast<const Array*>(p) != nullptr;  // an Array seen through a base
    } else {
        isArray = false;
    }
    type_ = isArray ? Type::Array : Type::Object;
    u_.o = const_cast<Object*>(static_cast<const Object*>(p));
    u_.o->retain();
}

}  // namespace lang
