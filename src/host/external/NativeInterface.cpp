// The object calls of the native interface, over the values of the running native calls.

#include "host/external/NativeInterface.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "host/external/NativeCallFrame.h"
#include "host/external/ScriptObject.h"

namespace host::external {

namespace {

// The values of the running frames; a handle is an index into it plus one.
// Never destroyed: a context disposed at exit still runs its finalizer inside a frame.
std::vector<lang::Value>& values() {
    static auto* v = new std::vector<lang::Value>();
    return *v;
}
// Number of frames currently open; while it is 0, object calls are refused with NX_ILLEGAL_STATE.
int gDepth = 0;

// A list longer than this is refused rather than allocated.
constexpr std::uint32_t kMaxArrayLength = 1u << 24;

// Accepts well-formed UTF-8 only. The lead byte gives the count of continuation bytes (1 to 3),
// each must be 10xxxxxx, and the decoded code point must need that length. For example, C3 A9
// decodes to U+E9 and passes; C0 A9 decodes to 0x29, below 0x80, and fails as overlong; a lone F0
// at the end fails as cut off.
bool validUtf8(std::string_view s) noexcept {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            // Continuation bytes (10xxxxxx) and F8 to FF cannot start a sequence.
            return false;
        }
        // The last continuation byte sits at i + n, so that index must be inside the string.
        if (i + n >= s.size()) return false;  // cut off
        for (std::size_t k = 1; k <= n; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point.
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += n + 1;
    }
    return true;
}

// Used by the calls that change an array in place; unwrap itself only gives read access.
lang::Value* mutableValue(NXObject object) noexcept {
    return const_cast<lang::Value*>(CallFrame::unwrap(object));
}

}  // namespace

// Records how many values exist, so the destructor drops exactly those made during this frame and
// leaves the outer frames' values.
CallFrame::CallFrame() noexcept : base_(values().size()) {
    ++gDepth;
}

CallFrame::~CallFrame() {
    values().resize(base_);
    --gDepth;
}

bool CallFrame::active() noexcept {
    return gDepth > 0;
}

NXObject CallFrame::wrap(lang::Value value) {
    values().push_back(std::move(value));
    // The handle is the new size, that is index plus one, so the null handle never names a stored
    // value.
    return reinterpret_cast<NXObject>(static_cast<std::uintptr_t>(values().size()));
}

const lang::Value* CallFrame::unwrap(NXObject object) noexcept {
    static const lang::Value kNull;
    if (!object) return &kNull;
    const auto n = reinterpret_cast<std::uintptr_t>(object);
    // Only a bounds check: any number from 1 to the current count is accepted while some frame is
    // open.
    if (gDepth == 0 || n > values().size()) return nullptr;
    return &values()[n - 1];
}

}  // namespace host::external

using host::external::CallFrame;

extern "C" {

NXResult NXNewObject(const char* className, uint32_t argc, NXObject[], NXObject* object, NXObject* thrownException) {
    // Cleared first so the caller never reads a stale exception, whatever the result.
    if (thrownException) *thrownException = nullptr;
    if (!CallFrame::active()) return NX_ILLEGAL_STATE;
    // Only construction without arguments is supported; ScriptClasses::create gives null for an
    // unknown class name.
    if (!className || !object || argc != 0) return NX_INVALID_ARGUMENT;
    lang::Ref<lang::Object> made = host::external::ScriptClasses::create(className);
    if (!made) return NX_NO_SUCH_NAME;
    *object = CallFrame::wrap(lang::Value(made));
    return NX_OK;
}

NXResult NXSetObjectProperty(NXObject object, const char* propertyName, NXObject value, NXObject* thrownException) {
    using host::external::ScriptObject;
    if (thrownException) *thrownException = nullptr;
    if (!CallFrame::active()) return NX_ILLEGAL_STATE;
    if (!propertyName) return NX_INVALID_ARGUMENT;
    const lang::Value* target = CallFrame::unwrap(object);
    const lang::Value* v = CallFrame::unwrap(value);
    if (!target || !v) return NX_INVALID_OBJECT;
    // A null handle is the null value, which has no object, and reports NX_INVALID_OBJECT. Any
    // other value that is not a ScriptObject has no writable properties and reports
    // NX_NO_SUCH_NAME.
    auto* scriptObject = dynamic_cast<ScriptObject*>(target->object());
    if (!scriptObject) return target->isNull() ? NX_INVALID_OBJECT : NX_NO_SUCH_NAME;
    switch (scriptObject->setProperty(propertyName, *v)) {
        case ScriptObject::SetResult::Ok: return NX_OK;
        case ScriptObject::SetResult::NoSuchName: return NX_NO_SUCH_NAME;
        case ScriptObject::SetResult::TypeMismatch: return NX_TYPE_MISMATCH;
    }
    // Reached only for a SetResult outside the three handled ones.
    return NX_TYPE_MISMATCH;
}

NXResult NXNewObjectFromUTF8(uint32_t length, const uint8_t* text, NXObject* object) {
    if (!CallFrame::active()) return NX_ILLEGAL_STATE;
    // A null text is allowed only with length 0, which gives the empty string.
    if (!object || (!text && length > 0)) return NX_INVALID_ARGUMENT;
    std::string s(reinterpret_cast<const char*>(text), length);
    if (!host::external::validUtf8(s)) return NX_INVALID_ARGUMENT;
    *object = CallFrame::wrap(lang::Value(std::move(s)));
    return NX_OK;
}

NXResult NXNewObjectFromBool(uint32_t value, NXObject* object) {
    if (!CallFrame::active()) return NX_ILLEGAL_STATE;
    if (!object) return NX_INVALID_ARGUMENT;
    *object = CallFrame::wrap(lang::Value(value != 0));
    return NX_OK;
}

NXResult NXNewObjectFromInt32(int32_t value, NXObject* object) {
    if (!CallFrame::active()) return NX_ILLEGAL_STATE;
    if (!object) return NX_INVALID_ARGUMENT;
    *object = CallFrame::wrap(lang::Value(value));
    return NX_OK;
}

NXResult NXNewObjectFromDouble(double value, NXObject* object) {
    if (!CallFrame::active()) return NX_ILLEGAL_STATE;
    if (!object) return NX_INVALID_ARGUMENT;
    *object = CallFrame::wrap(lang::Value(value));
    return NX_OK;
}

NXResult NXGetObjectAsUTF8(NXObject object, uint32_t* length, const uint8_t** text) {
    if (!CallFrame::active()) return NX_ILLEGAL_STATE;
    if (!length || !text) return NX_INVALID_ARGUMENT;
    const lang::Value* v = CallFrame::unwrap(object);
    if (!v) return NX_INVALID_OBJECT;
    if (!v->isString()) return NX_TYPE_MISMATCH;
    // The text points into the value kept by the frame, so it becomes invalid once the frame ends.
    // The length does not count the terminating zero.
    const std::string& s = v->stringRef();
    if (s.size() > std::numeric_limits<uint32_t>::max()) return NX_INVALID_ARGUMENT;
    *length = static_cast<uint32_t>(s.size());
    *text = reinterpret_cast<const uint8_t*>(s.c_str());
    return NX_OK;
}

NXResult NXGetObjectAsDouble(NXObject object, double* value) {
    if (!CallFrame::active()) return NX_ILLEGAL_STATE;
    if (!value) return NX_INVALID_ARGUMENT;
    const lang::Value* v = CallFrame::unwrap(object);
    if (!v) return NX_INVALID_OBJECT;
    if (!v->isNumber()) return NX_TYPE_MISMATCH;
    *value = v->toNumber();
    return NX_OK;
}

NXResult NXGetObjectAsBool(NXObject object, uint32_t* value) {
    if (!CallFrame::active()) return NX_ILLEGAL_STATE;
    if (!value) return NX_INVALID_ARGUMENT;
    const lang::Value* v = CallFrame::unwrap(object);
    if (!v) return NX_INVALID_OBJECT;
    if (!v->isBool()) return NX_TYPE_MISMATCH;
    *value = v->toBoolean() ? 1u : 0u;
    return NX_OK;
}

NXResult NXGetObjectAsInt32(NXObject object, int32_t* value) {
    if (!CallFrame::active()) return NX_ILLEGAL_STATE;
    if (!value) return NX_INVALID_ARGUMENT;
    const lang::Value* v = CallFrame::unwrap(object);
    if (!v) return NX_INVALID_OBJECT;
    // Ints are returned directly. A double is accepted only when whole and within int32 range: 7.0
    // gives 7, while 7.5, NaN, 2147483648.0 or any non-number give NX_TYPE_MISMATCH.
    if (v->isInt()) {
        *value = v->toInt32();
        return NX_OK;
    }
    const double d = v->isDouble() ? v->toNumber() : std::numeric_limits<double>::quiet_NaN();
    // !(d == trunc(d)) is also true for NaN, which catches the non-numbers mapped to NaN above.
    if (!(d == std::trunc(d)) || d < INT32_MIN || d > INT32_MAX) return NX_TYPE_MISMATCH;
    *value = static_cast<int32_t>(d);
    return NX_OK;
}

NXResult NXSetArrayLength(NXObject arrayOrVector, uint32_t length) {
    if (!CallFrame::active()) return NX_ILLEGAL_STATE;
    lang::Value* v = host::external::mutableValue(arrayOrVector);
    if (!v) return NX_INVALID_OBJECT;
    lang::Ref<lang::Array> array = v->array();
    if (!array) return NX_TYPE_MISMATCH;
    // Checked after the type, so a non-list reports NX_TYPE_MISMATCH first; lengths up to 2^24 are
    // allowed.
    if (length > host::external::kMaxArrayLength) return NX_INVALID_ARGUMENT;
    array->values().resize(length);
    return NX_OK;
}

NXResult NXSetArrayElementAt(NXObject arrayOrVector, uint32_t index, NXObject value) {
    using host::external::TypedVector;
    if (!CallFrame::active()) return NX_ILLEGAL_STATE;
    lang::Value* v = host::external::mutableValue(arrayOrVector);
    const lang::Value* element = CallFrame::unwrap(value);
    if (!v || !element) return NX_INVALID_OBJECT;
    lang::Ref<lang::Array> array = v->array();
    if (!array) return NX_TYPE_MISMATCH;
    const auto* vector = dynamic_cast<const TypedVector*>(array.get());
    // A typed vector checks the element's type before any change, so a rejected value leaves the
    // list as it was.
    if (vector && !vector->accepts(*element)) return NX_TYPE_MISMATCH;
    // A typed list grows by one at most; an array fills the gap with nulls.
    if (index >= host::external::kMaxArrayLength || (vector && index > array->size())) return NX_INVALID_ARGUMENT;
    // For example, with size 3 a typed vector takes index 3 but was refused index 4 above, while
    // an array at index 5 is resized to 6 entries.
    if (index >= array->size()) array->values().resize(index + 1);
    (*array)[index] = *element;
    return NX_OK;
}

}  // extern "C"
