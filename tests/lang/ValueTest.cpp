/*
 * Tests the dynamic value type and the nullable shared string it carries. It covers which kind
 * each constructor yields and the language's conversions to number, 32-bit integers, boolean and
 * text. It also checks casts of objects by class, strict equality, and reference counting across
 * copies and moves. Thing and OtherThing are minimal object classes used for the casting and
 * reference-count checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <unordered_set>

#include "lang/String.h"
#include "lang/Value.h"

namespace {

using lang::Value;

struct Thing : lang::Object {
    int n = 1;
};
struct OtherThing : lang::Object {};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A default String and one made from a null pointer are null, and both differ from an empty
// String. All three report empty(), but str() gives null for a null String while value() gives
// empty text.
TEST(String, NullIsDistinctFromEmpty) {
    lang::String null;
    lang::String empty("");
    lang::String fromNullPtr(static_cast<const char*>(nullptr));
    EXPECT_TRUE(null.isNull());
    EXPECT_TRUE(fromNullPtr.isNull());
    EXPECT_FALSE(empty.isNull());
    EXPECT_FALSE(null == empty);
    EXPECT_TRUE(null == lang::String());
    EXPECT_TRUE(null == nullptr);
    EXPECT_EQ(null.str(), "null");
    EXPECT_EQ(null.value(), "");
    EXPECT_EQ(empty.str(), "");
    EXPECT_TRUE(null.empty());
    EXPECT_TRUE(empty.empty());
}

// Copies point at the same text, and assigning to one copy rebinds only that copy. Null, empty and
// non-empty strings hash as three distinct keys. A null String does not equal the text null.
TEST(String, ComparesWithStandardStringsAndCopiesShareText) {
    lang::String a("left");
    lang::String b = a;
    EXPECT_EQ(&a.value(), &b.value());  // shared, not copied
    EXPECT_TRUE(a == "left");
    EXPECT_TRUE(a == std::string("left"));
    EXPECT_TRUE("left" == a);
    EXPECT_FALSE(a == "Left");
    EXPECT_TRUE(a == lang::String(std::string("left")));
    EXPECT_FALSE(lang::String() == "null");
    b = "right";
    EXPECT_EQ(a.value(), "left");
    std::unordered_set<lang::String> set{a, lang::String(), lang::String("")};
    EXPECT_EQ(set.size(), 3u);
}

// Unsigned values that fit in int32 stay Int, and larger ones become Double. A null pointer, a
// null String and an empty Ref all give Null. The Array kind comes from the object itself, not
// from the Ref's static type.
TEST(Value, KindsFromConstructors) {
    EXPECT_EQ(Value().type(), Value::Type::Null);
    EXPECT_EQ(Value(nullptr).type(), Value::Type::Null);
    EXPECT_EQ(Value(true).type(), Value::Type::Bool);
    EXPECT_EQ(Value(5).type(), Value::Type::Int);
    EXPECT_EQ(Value(5u).type(), Value::Type::Int);
    EXPECT_EQ(Value(4294967295u).type(), Value::Type::Double);  // beyond int32: a Number
    EXPECT_EQ(Value(1.5).type(), Value::Type::Double);
    EXPECT_EQ(Value("s").type(), Value::Type::String);
    EXPECT_EQ(Value(static_cast<const char*>(nullptr)).type(), Value::Type::Null);
    EXPECT_EQ(Value(lang::String()).type(), Value::Type::Null);
    EXPECT_EQ(Value(lang::String("")).type(), Value::Type::String);
    EXPECT_EQ(Value(lang::make<Thing>()).type(), Value::Type::Object);
    EXPECT_EQ(Value(lang::Ref<Thing>()).type(), Value::Type::Null);
    EXPECT_EQ(Value::newArray({1, 2}).type(), Value::Type::Array);
    // An array seen through Ref<Object> is still an array.
    lang::Ref<lang::Object> arr = lang::make<lang::Array>();
    EXPECT_EQ(Value(arr).type(), Value::Type::Array);
}

struct NumberCase {
    Value value;
    double number;
    std::int32_t asInt;
    std::uint32_t asUint;
    bool boolean;
    const char* text;
};

// Arrays convert through their text: elements are joined by commas, with null as empty. So [1,
// null, "x"] becomes 1,,x and is NaN as a number, while [5] becomes 5. Strings are true when
// non-empty and are parsed with whitespace trimmed. 2147483648 wraps to INT32_MIN as a signed
// integer.
TEST(Value, ConversionsFollowTheLanguage) {
    const NumberCase cases[] = {
        {Value(), 0, 0, 0, false, "null"},
        {Value(true), 1, 1, 1, true, "true"},
        {Value(false), 0, 0, 0, false, "false"},
        {Value(-7), -7, -7, 4294967289u, true, "-7"},
        {Value(0), 0, 0, 0, false, "0"},
        {Value(0.1 + 0.2), 0.1 + 0.2, 0, 0, true, "0.30000000000000004"},
        {Value(-3.7), -3.7, -3, 4294967293u, true, "-3.7"},
        {Value(2147483648.0), 2147483648.0, -2147483647 - 1, 2147483648u, true, "2147483648"},
        {Value(""), 0, 0, 0, false, ""},
        {Value(" 12 "), 12, 12, 12, true, " 12 "},
        {Value("0"), 0, 0, 0, true, "0"},  // a non-empty string is true
        {Value::newArray({1, Value(), "x"}), kNaN, 0, 0, true, "1,,x"},
        {Value::newArray({5}), 5, 5, 5, true, "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // NaN never equals itself, so a NaN expectation is checked with isnan.
        if (std::isnan(c.number))
            EXPECT_TRUE(std::isnan(c.value.toNumber()));
        else
            EXPECT_EQ(c.value.toNumber(), c.number);
        EXPECT_EQ(c.value.toInt32(), c.asInt);
        EXPECT_EQ(c.value.toUint32(), c.asUint);
        EXPECT_EQ(c.value.toBoolean(), c.boolean);
        EXPECT_EQ(c.value.toString(), c.text);
    }
    EXPECT_TRUE(std::isnan(Value(kNaN).toNumber()));
    EXPECT_FALSE(Value(kNaN).toBoolean());
    EXPECT_TRUE(std::isnan(Value("abc").toNumber()));
}

// as<T> returns null for a different class or for a non-object. An object's text is [object
// ClassName] and its number is NaN. Holding the object in a Value adds one reference, which is
// released when the Value is replaced.
TEST(Value, ObjectsConvertByClass) {
    auto thing = lang::make<Thing>();
    Value v(thing);
    EXPECT_EQ(v.as<Thing>(), thing);
    EXPECT_EQ(v.as<lang::Object>().get(), thing.get());
    EXPECT_EQ(v.as<OtherThing>(), nullptr);
    EXPECT_EQ(Value(5).as<Thing>(), nullptr);
    EXPECT_EQ(v.toString(), "[object Thing]");
    EXPECT_TRUE(std::isnan(v.toNumber()));
    EXPECT_TRUE(v.toBoolean());
    EXPECT_EQ(thing->refCount(), 2);  // the Value holds a reference
    v = Value();
    EXPECT_EQ(thing->refCount(), 1);
}

// toStringValue keeps null as a null String instead of turning it into text, and a string Value
// hands back the same shared text. stringRef of a non-string is empty.
TEST(Value, StringValueKeepsNull) {
    EXPECT_TRUE(Value().toStringValue().isNull());
    EXPECT_EQ(Value(1.5).toStringValue(), "1.5");
    lang::String s("shared");
    Value v(s);
    EXPECT_EQ(&v.toStringValue().value(), &s.value());
    EXPECT_EQ(v.stringRef(), "shared");
    EXPECT_EQ(Value(3).stringRef(), "");
}

// Numbers compare by value across Int and Double, so -0 equals 0 and NaN equals nothing. Values of
// different kinds never match, and objects and arrays compare by identity. A copied array Value
// shares its array, so a push through the copy shows in the original.
TEST(Value, StrictEquality) {
    auto a = lang::make<Thing>();
    auto b = lang::make<Thing>();
    EXPECT_EQ(Value(1), Value(1.0));  // int and Number compare by value
    EXPECT_EQ(Value(-0.0), Value(0));
    EXPECT_NE(Value(kNaN), Value(kNaN));
    EXPECT_NE(Value(1), Value("1"));
    EXPECT_NE(Value(1), Value(true));
    EXPECT_NE(Value(0), Value());
    EXPECT_NE(Value(""), Value());
    EXPECT_EQ(Value(), Value(nullptr));
    EXPECT_EQ(Value("abc"), Value(std::string("abc")));
    EXPECT_EQ(Value(a), Value(a));
    EXPECT_NE(Value(a), Value(b));  // identity, not content
    EXPECT_NE(Value::newArray({1}), Value::newArray({1}));
    Value arr = Value::newArray({1});
    Value copy = arr;
    EXPECT_EQ(arr, copy);
    copy.array()->push(2);
    EXPECT_EQ(arr.toString(), "1,2");  // arrays are shared
}

// After the move, a is null and the count is 3 (thing, b and c). b = c keeps it at 3, and giving c
// new text drops one. Leaving the block releases b.
TEST(Value, CopiesAndMovesManageReferences) {
    auto thing = lang::make<Thing>();
    {
        Value a(thing);
        Value b = a;
        Value c = std::move(a);
        EXPECT_TRUE(a.isNull());
        EXPECT_EQ(thing->refCount(), 3);
        b = c;
        c = Value("text");
        EXPECT_EQ(thing->refCount(), 2);
    }
    EXPECT_EQ(thing->refCount(), 1);
}

}  // namespace
